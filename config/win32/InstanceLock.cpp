#include "config/InstanceLock.h"

#include <string>
#include <utility>

#include "config/FileIo.h"
#include "config/UserFolders.h"
#include "config/win32/WindowsError.h"

namespace config {
namespace {

/// More than any record we write; a bigger file is not read further.
constexpr std::size_t kMaxRecordBytes = 256;

/// The mutex's name: "Local\" keeps it to this logon session; the session id is in the name
/// as well, so a service that shares a namespace with several sessions still finds one per
/// session; the file name keeps one lock per desktop the caller names.
std::wstring MutexName(const std::filesystem::path& lockFile) {
    DWORD session = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) {
        session = 0;
    }
    return L"Local\\RunevaultZindle-session" + std::to_wstring(session) + L"-" +
           lockFile.filename().wstring();
}

}  // namespace

std::int64_t InstanceLock::ThisProcessId() { return ::GetCurrentProcessId(); }

InstanceLock InstanceLock::Acquire(const std::filesystem::path& folder,
                                   std::string_view displayName) {
    InstanceLock lock;
    lock.path_ = folder / FileNameFor(displayName);
    if (std::string error = CreatePrivateFolder(folder); !error.empty()) {
        lock.error_ = std::move(error);
        return lock;
    }
    const std::wstring name = MutexName(lock.path_);
    // The mutex's existence is the lock: whoever creates it holds it until its last handle
    // closes, which the system does for a killed process too.
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, name.c_str());
    const DWORD createError = ::GetLastError();
    if (mutex == nullptr) {
        lock.error_ =
            "CreateMutexW(" + windows::PathText(name) + "): " + windows::SystemMessage(createError);
        return lock;
    }
    if (createError == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);  // at once: an open handle would keep the lock alive after its holder
        lock.outcome_ = Outcome::HeldElsewhere;
        const FileContents record = ReadWholeFile(lock.path_, kMaxRecordBytes);
        if (record.status == FileContents::Status::Ok) {
            lock.holder_ = ParseHolder(record.bytes);
        }
        return lock;
    }
    lock.mutex_ = mutex;
    lock.outcome_ = Outcome::Acquired;
    lock.holder_.pid = ThisProcessId();
    if (!lock.WriteRecord(RecordText(*lock.holder_.pid, std::nullopt))) {
        // The lock holds all the same; a second start then only misses the window to raise.
        lock.holder_.window.reset();
    }
    return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : outcome_(other.outcome_),
      holder_(std::move(other.holder_)),
      error_(std::move(other.error_)),
      path_(std::move(other.path_)),
      mutex_(std::exchange(other.mutex_, nullptr)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (mutex_ != nullptr) {
            ::CloseHandle(mutex_);
        }
        outcome_ = other.outcome_;
        holder_ = std::move(other.holder_);
        error_ = std::move(other.error_);
        path_ = std::move(other.path_);
        mutex_ = std::exchange(other.mutex_, nullptr);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (mutex_ != nullptr) {
        // The record stays, as on POSIX: the next holder overwrites it.
        ::ReleaseMutex(mutex_);
        ::CloseHandle(mutex_);
    }
}

bool InstanceLock::WriteRecord(const std::string& text) {
    // Written whole: a second start reads the old record or the new one, never half of one.
    const FileWriteResult written = WriteFileWhole(path_, text);
    if (!written.Ok()) {
        error_ = written.error;
        return false;
    }
    return true;
}

}  // namespace config
