// Shows the bug-report dialog as the help library does, for the window test to find.
#include <QApplication>
#include <QDir>
#include <QTimer>

#include "helplib/BugReportDialog.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    helplib::BugReportDialog dialog(QStringLiteral("probe"), 0, QDir::currentPath());
    dialog.ApplyWindowClass();
    dialog.show();
    // Bounded: the test ends it long before this.
    QTimer::singleShot(20000, &application, &QApplication::quit);
    return application.exec();
}
