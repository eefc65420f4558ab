// The pictures of the card windows, drawn rather than shipped, so they follow the
// palette and scale with the screen.
#pragma once

#include <QIcon>
#include <QList>

namespace cardglyphs {

// The four pictures of WikiImages: 0 the article glyph, 1 the glyph while a page
// loads (pressing it then stops the loading), 2 the status while loading, 3 the status
// once loaded.
QList<QIcon> wikiImages();
QIcon pin();
QIcon first();
QIcon nextLocation();
// A loudspeaker with a sound wave: pronounce the word.
QIcon speaker();

}  // namespace cardglyphs
