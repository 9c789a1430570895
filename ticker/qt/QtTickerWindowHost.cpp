#include "ticker/qt/QtTickerWindowHost.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QVariant>
#include <utility>

#include "ticker/TickerMessages.h"

namespace ticker {

QWidget* FindTickerAnchor(QWidget* parent, int controlId) {
    if (parent == nullptr) {
        return nullptr;
    }
    const QList<QWidget*> children = parent->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant id = child->property("controlId");
        if (id.isValid() && id.toInt() == controlId) {
            return child;
        }
    }
    const QString name = QString::number(controlId);
    for (QWidget* child : children) {
        if (child->objectName() == name) {
            return child;
        }
    }
    return nullptr;
}

QtTickerWindowHost::QtTickerWindowHost(QWidget* parent) : parent(parent) {}

void QtTickerWindowHost::Present(TickerPresentation presentation) {
    QCoreApplication* application = QCoreApplication::instance();
    std::shared_ptr<QtTickerWindowHost> self = weak_from_this().lock();
    if (application == nullptr || !self) {
        presentation.status->Fail(kFailedToCreateWindow);
        return;
    }
    // Posted to the application object, which outlives every window; the host stays alive
    // through the captured pointer until the GUI thread has run the call.
    QMetaObject::invokeMethod(
        application,
        [self = std::move(self), presentation = std::move(presentation)]() mutable {
            self->PresentOnGuiThread(std::move(presentation));
        },
        Qt::QueuedConnection);
}

void QtTickerWindowHost::PresentOnGuiThread(TickerPresentation presentation) {
    const std::shared_ptr<TickerStatus> status = presentation.status;
    if (status->IsCancelled()) {
        status->SetState(TickerState::Ended);
        return;
    }
    QWidget* anchor = FindTickerAnchor(parent.data(), presentation.anchorControlId);
    if (anchor == nullptr) {
        status->Fail(kWrongResourceId);
        return;
    }
    const QRect area(anchor->mapTo(parent.data(), QPoint(0, 0)), anchor->size());
    if (!area.isValid()) {
        status->Fail(kFailedToGetSize);
        return;
    }
    auto* created = new TickerStripWidget(parent.data(), std::move(presentation));
    created->setGeometry(area);
    strip = created;
    created->Begin();
}

}  // namespace ticker
