#include "ui/BitmapResources.h"

#include <QFile>
#include <QString>

namespace ui {

QImage LoadBitmapImage(int id) {
    QImage image(QStringLiteral(":/bitmaps/%1.bmp").arg(id));
    if (image.isNull()) {
        return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QIcon LoadIconResource(int id) {
    const QString path = QStringLiteral(":/icons/%1.png").arg(id);
    if (!QFile::exists(path)) {
        return QIcon();
    }
    return QIcon(path);
}

}  // namespace ui
