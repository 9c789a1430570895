#pragma once

#include <QIcon>
#include <QImage>

namespace ui {

/// Bitmap resource `id` (res/bitmaps/<id>.bmp, compiled in) as a 32-bit image; a null image
/// when there is no such bitmap.
QImage LoadBitmapImage(int id);

/// Icon resource `id` (res/icons/<id>.png, compiled in); a null icon when there is none.
QIcon LoadIconResource(int id);

}  // namespace ui
