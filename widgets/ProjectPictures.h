#pragma once

#include <QImage>
#include <QString>

// The program's fixed pictures, read from the resource folder on first use
// and kept for the rest of the run. A missing or unreadable file gives a null
// picture and is tried again at the next call.
namespace ProjectPictures {
QImage picture(const QString &fileName);
// Forgets every loaded picture; for tests that change the resource folder.
void clearCache();
} // namespace ProjectPictures

QImage cancel_icon();
QImage cancel_over();
QImage clear_search_dark();
QImage clear_search_light();
QImage flip_image_icon();
QImage flip_image_over();
QImage print_icon_grey();
QImage print_icon();
QImage print_over();
QImage save_icon();
QImage save_over();
QImage show_text_icon();
QImage show_text_over();
QImage notes_icon_grey();
QImage notes_icon_over();
QImage notes_icon();
QImage hide_text_icon();
QImage hide_text_over();
QImage BkgFade();
QImage quiz_icon();
QImage quiz_over();
QImage Default();
QImage greenfern();
QImage keystone();
