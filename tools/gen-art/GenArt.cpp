// Draws every picture of the main window and its dialogs from code, so the art can be made
// again and changed in review: the skin (156), the 24 button looks (138-155, 159-164), the
// hint mark (158), the main icon (128) and the two small option icons (133, 134).
//
// Usage: zindle-gen-art <repository root>
// Writes res/bitmaps/<id>.bmp (24-bit) and res/icons/<id>.png plus the desktop menu icon.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSkinWidth = 227;
constexpr int kSkinHeight = 328;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 31;

// Where the window places things on the skin; the skin is drawn around them.
constexpr QRect kDisplayPanel(8, 11, 211, 177);     // the hint display (control 1009)
constexpr QRect kStatisticsPanel(7, 188, 213, 38);  // "Games", "Best", "Tokens"
constexpr int kButtonPanelTop = 232;
constexpr QRect kStatusBar(4, 306, 219, 22);

const QFont& CaptionFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setBold(true);
        f.setStyleStrategy(QFont::PreferAntialias);
        return f;
    }();
    return font;
}

QImage MakeSkin() {
    QImage skin(kSkinWidth, kSkinHeight, QImage::Format_RGB32);
    QPainter p(&skin);
    p.setRenderHint(QPainter::Antialiasing);

    // Body: a deep violet vault with a lighter rim.
    QLinearGradient body(0, 0, 0, kSkinHeight);
    body.setColorAt(0.0, QColor(58, 36, 96));
    body.setColorAt(1.0, QColor(24, 14, 44));
    p.fillRect(skin.rect(), body);
    p.setPen(QPen(QColor(150, 120, 210), 2));
    p.drawRect(QRectF(1, 1, kSkinWidth - 2, kSkinHeight - 2));

    // The display panel: a green table felt in a gold frame.
    p.setPen(QPen(QColor(200, 170, 80), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(kDisplayPanel).adjusted(-2, -2, 2, 2), 4, 4);
    QRadialGradient felt(kDisplayPanel.center(), kDisplayPanel.width() * 0.7);
    felt.setColorAt(0.0, QColor(30, 120, 70));
    felt.setColorAt(1.0, QColor(12, 70, 40));
    p.fillRect(kDisplayPanel, felt);
    // Faint runes along the felt's lower edge, so an empty display is not a flat block.
    p.setPen(QPen(QColor(60, 150, 95), 1));
    for (int x = kDisplayPanel.left() + 12; x < kDisplayPanel.right() - 10; x += 24) {
        const int y = kDisplayPanel.bottom() - 14;
        p.drawLine(x, y, x + 6, y + 8);
        p.drawLine(x + 6, y, x, y + 8);
        p.drawLine(x + 3, y - 2, x + 3, y + 10);
    }

    // The statistics panel: parchment, black text goes on it.
    QLinearGradient parchment(0, kStatisticsPanel.top(), 0, kStatisticsPanel.bottom());
    parchment.setColorAt(0.0, QColor(236, 224, 190));
    parchment.setColorAt(1.0, QColor(210, 192, 150));
    p.setPen(QPen(QColor(120, 96, 50), 1));
    p.setBrush(parchment);
    p.drawRoundedRect(QRectF(kStatisticsPanel).adjusted(0.5, 2.5, -0.5, -0.5), 3, 3);

    // The button panel from row 232: a darker tray the four buttons sit in.
    const QRectF tray(6, kButtonPanelTop + 2, kSkinWidth - 12, 68);
    p.setPen(QPen(QColor(110, 86, 160), 1));
    p.setBrush(QColor(36, 22, 64));
    p.drawRoundedRect(tray, 5, 5);

    // The status bar along the bottom edge: white text goes on it.
    p.setPen(QPen(QColor(110, 86, 160), 1));
    p.setBrush(QColor(16, 8, 30));
    p.drawRoundedRect(QRectF(kStatusBar).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.end();
    return skin;
}

struct ButtonPalette {
    QColor top;
    QColor bottom;
    QColor text;
};

QImage MakeButton(const QString& caption, const ButtonPalette& palette, bool pressed) {
    QImage image(kButtonWidth, kButtonHeight, QImage::Format_RGB32);
    image.fill(QColor(36, 22, 64));  // the tray colour around the rounded corners
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, kButtonHeight);
    fill.setColorAt(0.0, pressed ? palette.bottom : palette.top);
    fill.setColorAt(1.0, pressed ? palette.top : palette.bottom);
    p.setPen(QPen(QColor(20, 10, 30), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, kButtonWidth - 1, kButtonHeight - 1), 7, 7);
    p.setFont(CaptionFont());
    const QRect textRect = QRect(0, 0, kButtonWidth, kButtonHeight).translated(pressed ? 1 : 0,
                                                                               pressed ? 1 : 0);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(textRect.translated(1, 1), Qt::AlignCenter, caption);
    p.setPen(palette.text);
    p.drawText(textRect, Qt::AlignCenter, caption);
    p.end();
    return image;
}

QImage MakeMark() {
    // A red downward-pointing triangle on pure white: white is transparent when drawn.
    QImage mark(23, 23, QImage::Format_RGB32);
    mark.fill(Qt::white);
    QPainter p(&mark);
    // No antialiasing: blended edge pixels would be near-white and therefore opaque.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(22, 2), QPointF(11.5, 21)}));
    p.setBrush(QColor(255, 70, 70));
    p.drawPolygon(QPolygonF({QPointF(5, 4), QPointF(11, 4), QPointF(11, 15)}));
    p.end();
    return mark;
}

QImage MakeMainIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // A card standing in a violet vault door, with a gold rune on it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 36, 96));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    p.setPen(QPen(QColor(200, 170, 80), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3.5, 3.5, 57, 57));
    p.setPen(QPen(QColor(40, 20, 60), 1.5));
    p.setBrush(QColor(250, 246, 236));
    p.drawRoundedRect(QRectF(18, 10, 28, 42), 4, 4);
    p.setPen(QPen(QColor(200, 30, 40), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 18), QPointF(32, 44));
    p.drawLine(QPointF(24, 24), QPointF(40, 38));
    p.drawLine(QPointF(40, 24), QPointF(24, 38));
    p.end();
    return icon;
}

QImage MakePlayIcon() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(230, 20, 20));
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
    p.end();
    return icon;
}

QImage MakeFolderIcon() {
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(130, 90, 10), 1));
    p.setBrush(QColor(230, 190, 70));
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5.5),
                             QPointF(13.5, 5.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    p.setBrush(QColor(250, 215, 100));
    p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5),
                             QPointF(1.5, 13.5)}));
    p.end();
    return icon;
}

bool Save(const QImage& image, const QString& path) {
    // Bitmaps are stored as 24-bit BMP, as the window loads them by id.
    const QImage out = path.endsWith(QStringLiteral(".bmp"))
                           ? image.convertToFormat(QImage::Format_RGB888)
                           : image;
    if (!out.save(path)) {
        std::fprintf(stderr, "zindle-gen-art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zindle-gen-art <repository root>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString bitmaps = root.filePath(QStringLiteral("res/bitmaps"));
    const QString icons = root.filePath(QStringLiteral("res/icons"));
    QDir().mkpath(bitmaps);
    QDir().mkpath(icons);

    bool ok = Save(MakeSkin(), bitmaps + QStringLiteral("/156.bmp"));
    ok = Save(MakeMark(), bitmaps + QStringLiteral("/158.bmp")) && ok;

    // Normal, hover, pressed, disabled of each look, with the caption drawn in.
    struct Look {
        std::array<int, 4> ids;
        const char* caption;
    };
    const std::array<Look, 6> looks = {{
        {{150, 151, 152, 164}, "Autoplay"},
        {{153, 154, 155, 159}, "Stop"},
        {{144, 145, 146, 162}, "Play Hint"},
        {{147, 148, 149, 163}, "Show Hint"},
        {{138, 139, 140, 160}, "Collapse"},
        {{141, 142, 143, 161}, "Expand"},
    }};
    const ButtonPalette normal{QColor(120, 86, 190), QColor(70, 40, 130), QColor(255, 240, 200)};
    const ButtonPalette hover{QColor(160, 126, 230), QColor(100, 66, 170), QColor(255, 255, 255)};
    const ButtonPalette pressed{QColor(120, 86, 190), QColor(50, 26, 100), QColor(255, 220, 120)};
    const ButtonPalette disabled{QColor(110, 104, 120), QColor(80, 74, 90), QColor(160, 156, 166)};
    for (const Look& look : looks) {
        const QString caption = QString::fromLatin1(look.caption);
        const std::array<QImage, 4> pictures = {
            MakeButton(caption, normal, false), MakeButton(caption, hover, false),
            MakeButton(caption, pressed, true), MakeButton(caption, disabled, false)};
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            ok = Save(pictures[i], bitmaps + QStringLiteral("/%1.bmp").arg(look.ids[i])) && ok;
        }
    }

    ok = Save(MakeMainIcon(32), icons + QStringLiteral("/128.png")) && ok;
    ok = Save(MakePlayIcon(), icons + QStringLiteral("/133.png")) && ok;
    ok = Save(MakeFolderIcon(), icons + QStringLiteral("/134.png")) && ok;
    ok = Save(MakeMainIcon(64), icons + QStringLiteral("/runevault-zindle.png")) && ok;
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
