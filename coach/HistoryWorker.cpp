#include "coach/HistoryWorker.h"

#include <utility>

#include "coach/HandRecorder.h"

namespace coach {

HistoryWorker::HistoryWorker(std::filesystem::path database, engine::PayTable payTable,
                             Events events, int busyTimeoutMs)
    : database_(std::move(database)),
      payTable_(payTable),
      events_(std::move(events)),
      busyTimeoutMs_(busyTimeoutMs),
      thread_([this] { Run(); }) {
    // Opened at once, so that a problem shows before the first hand ends.
    Post([this] { EnsureOpen(); });
}

HistoryWorker::~HistoryWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HistoryWorker::Post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HistoryWorker::Record(HandRecord hand) {
    Post([this, hand]() mutable {
        Evaluate(hand, payTable_);
        if (waiting_.size() == kMaxWaitingHands) {
            waiting_.pop_front();
        }
        waiting_.push_back(hand);
        if (EnsureOpen()) {
            StoreWaiting();
        }
        // Hands go in the order they were played: this one, the last, is stored when all are.
        const bool stored = waiting_.empty();
        if (events_.handValued) {
            events_.handValued(hand, stored);
        }
    });
}

void HistoryWorker::RequestHands(std::function<void(std::vector<HandRecord> hands)> done) {
    Post([this, done = std::move(done)] {
        std::vector<HandRecord> hands;
        if (EnsureOpen()) {
            hands = history_->Hands();
        }
        hands.insert(hands.end(), waiting_.begin(), waiting_.end());
        done(std::move(hands));
    });
}

void HistoryWorker::RequestExport(std::filesystem::path file,
                                  std::function<void(std::string error)> done) {
    Post([this, file = std::move(file), done = std::move(done)] {
        std::string error;
        if (EnsureOpen()) {
            history_->ExportCsv(file, error);
        } else {
            error = problem_;
        }
        done(std::move(error));
    });
}

void HistoryWorker::WaitUntilDone() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void HistoryWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            working_ = false;
            done_.notify_all();
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                break;  // stopping, and everything asked for is done
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = true;
        }
        job();
    }
    if (!waiting_.empty() && EnsureOpen()) {
        StoreWaiting();
    }
    if (!waiting_.empty()) {
        SetProblem(std::to_string(waiting_.size()) +
                   " hands could not be stored before the end: " + problem_);
    }
}

bool HistoryWorker::EnsureOpen() {
    if (history_) {
        return true;
    }
    std::string notice;
    std::string error;
    history_ = HandHistory::Open(database_, notice, error, busyTimeoutMs_);
    if (!notice.empty() && events_.notice) {
        events_.notice(notice);
    }
    if (!history_) {
        SetProblem(error + "; trying again with the next hand");
        return false;
    }
    if (waiting_.empty()) {
        SetProblem({});
    }
    return true;
}

void HistoryWorker::StoreWaiting() {
    while (!waiting_.empty()) {
        std::string error;
        if (!history_->Append(waiting_.front(), error)) {
            SetProblem(error + "; " + std::to_string(waiting_.size()) +
                       " hands wait to be stored with the next hand");
            return;
        }
        waiting_.pop_front();
    }
    SetProblem({});
}

void HistoryWorker::SetProblem(std::string problem) {
    if (problem == problem_) {
        return;
    }
    problem_ = std::move(problem);
    if (events_.problem) {
        events_.problem(problem_);
    }
}

}  // namespace coach
