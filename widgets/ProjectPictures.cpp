/*
 * Loads named picture files from the resource folder through a process-wide cache keyed by file
 * name, and defines one accessor function per fixed picture. Each accessor calls picture, which
 * returns the cached copy or reads the file and stores it if it decoded.
 */
#include "ProjectPictures.h"

#include "AppState.h"

#include <QHash>
#include <QImageReader>

namespace ProjectPictures {
namespace {
QHash<QString, QImage> &cache() {
    // A function-local static, so the table is built on the first call rather than at program
    // start.
    static QHash<QString, QImage> c;
    return c;
}
} // namespace

QImage picture(const QString &fileName) {
    auto it = cache().constFind(fileName);
    if (it != cache().constEnd())
        return it.value();
    QImageReader reader(AppState::getResourcesFolder().filePath(fileName));
    QImage image = reader.read();
    // Null results are not stored, so a file that is missing now is read again on the next
    // request.
    if (!image.isNull())
        cache().insert(fileName, image);
    return image;
}

void clearCache() { cache().clear(); }
} // namespace ProjectPictures

// Each use defines a free function with the given name that returns the picture from that file
// through the cache.
#define TESSALY_PICTURE(name, file)                                                                                    \
    QImage name() { return ProjectPictures::picture(QStringLiteral(file)); }

TESSALY_PICTURE(cancel_icon, "cancel_icon.png")
TESSALY_PICTURE(cancel_over, "cancel_over.png")
TESSALY_PICTURE(clear_search_dark, "clear_search_dark.png")
TESSALY_PICTURE(clear_search_light, "clear_search_light.png")
TESSALY_PICTURE(flip_image_icon, "flip_image_icon.png")
TESSALY_PICTURE(flip_image_over, "flip_image_over.png")
TESSALY_PICTURE(print_icon_grey, "print_icon_grey.png")
TESSALY_PICTURE(print_icon, "print_icon.png")
TESSALY_PICTURE(print_over, "print_over.png")
TESSALY_PICTURE(save_icon, "save_icon.png")
TESSALY_PICTURE(save_over, "save_over.png")
TESSALY_PICTURE(show_text_icon, "show_text_icon.png")
TESSALY_PICTURE(show_text_over, "show_text_over.png")
TESSALY_PICTURE(notes_icon_grey, "notes_icon_grey.png")
TESSALY_PICTURE(notes_icon_over, "notes_icon_over.png")
TESSALY_PICTURE(notes_icon, "notes_icon.png")
TESSALY_PICTURE(hide_text_icon, "hide_text_icon.png")
TESSALY_PICTURE(hide_text_over, "hide_text_over.png")
TESSALY_PICTURE(BkgFade, "BkgFade.png")
TESSALY_PICTURE(quiz_icon, "quiz_icon.png")
TESSALY_PICTURE(quiz_over, "quiz_over.png")
TESSALY_PICTURE(Default, "Default.jpg")
TESSALY_PICTURE(greenfern, "greenfern.png")
TESSALY_PICTURE(keystone, "keystone.png")
