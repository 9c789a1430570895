#include "app/qt/CAboutDlg.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>


namespace app {

namespace {

// Dialog units to pixels with the dialog font's base units 6 x 13.
QRect Dlu(int x, int y, int w, int h) { return QRect(x * 6 / 4, y * 13 / 8, w * 6 / 4, h * 13 / 8); }

QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& place,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    return label;
}

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent)
    : QDialog(parent),
      websiteRect_(Dlu(141, 61, 89, 11)),
      contactRect_(Dlu(7, 61, 110, 11)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setFixedSize(Dlu(0, 0, 237, 140).size());
    setMouseTracking(true);

    auto* iconLabel = new QLabel(this);
    iconLabel->setGeometry(Dlu(11, 17, 20, 20));
    iconLabel->setPixmap(icon.pixmap(32, 32));
    AddLabel(this, QString::fromUtf8(about::kProgramLine), Dlu(40, 10, 119, 8));
    AddLabel(this, QString::fromUtf8(about::kMakerNotice), Dlu(40, 25, 181, 25));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(Dlu(180, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    AddLabel(this, QString::fromUtf8(about::kContactCaption), Dlu(9, 51, 88, 8),
             Qt::AlignHCenter | Qt::AlignTop);
    AddLabel(this, QString::fromUtf8(about::kWebsiteCaption), Dlu(137, 51, 88, 8),
             Qt::AlignHCenter | Qt::AlignTop);

    // Controls 1000 and 999 in a small font that lives as long as the box.
    smallFont_ = font();
    smallFont_.setPixelSize(11);
    smallFont_.setWeight(QFont::ExtraLight);
    QLabel* copying = AddLabel(this, QString::fromUtf8(about::kCopyingNotice),
                               Dlu(7, 74, 223, 24), Qt::AlignCenter);
    QLabel* marks = AddLabel(this, QString::fromUtf8(about::kMarksNotice), Dlu(7, 99, 223, 37),
                             Qt::AlignCenter);
    for (QLabel* label : {copying, marks}) {
        label->setFont(smallFont_);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Clicks and moves over the labels reach the box.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::LinkAt(const QRect& website, const QRect& contact, QPoint point) {
    const about::Link link = website.contains(point)   ? about::Link::Website
                             : contact.contains(point) ? about::Link::Contact
                                                       : about::Link::None;
    return FromView(about::LinkUrl(link));
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 255));
    painter.drawText(websiteRect_, Qt::AlignHCenter | Qt::AlignTop,
                     FromView(about::LinkText(about::Link::Website)));
    painter.drawText(contactRect_, Qt::AlignHCenter | Qt::AlignTop,
                     FromView(about::LinkText(about::Link::Contact)));
}

void CAboutDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!LinkAt(websiteRect_, contactRect_, at).isEmpty()) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    QDialog::mouseMoveEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QString url = LinkAt(websiteRect_, contactRect_, event->position().toPoint());
        if (!url.isEmpty()) {
            QDesktopServices::openUrl(QUrl(url));
        }
    }
    QDialog::mousePressEvent(event);
}

}  // namespace app
