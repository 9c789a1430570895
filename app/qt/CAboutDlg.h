#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QRect>

#include "app/AboutBox.h"

class QLabel;

namespace app {

/// The About box drawn with Qt: the program's name, the maker's notice, and two links drawn in
/// blue — the maker's web address and the support e-mail address — that open the maker's home
/// page and support-contact page when clicked. What it says is app::about's.
class CAboutDlg : public QDialog {
public:
    static constexpr const char* kTitle = about::kTitle;

    CAboutDlg(const QIcon& icon, QWidget* parent = nullptr);
    ~CAboutDlg() override;

    /// The link areas (controls 1062 and 1063) in the box's client coordinates.
    QRect WebsiteLinkRect() const { return websiteRect_; }
    QRect ContactLinkRect() const { return contactRect_; }

    /// Which page a click at a client point opens: the home page, the contact page, or "".
    static QString LinkAt(const QRect& website, const QRect& contact, QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect websiteRect_;
    QRect contactRect_;
    QFont smallFont_;
};

}  // namespace app
