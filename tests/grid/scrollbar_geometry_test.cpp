#include "grid/korvo_scrollbar_geometry.h"

#include <gtest/gtest.h>

using namespace velmar;

TEST(ScrollbarGeometry, ThumbIsAtLeast36AlsoAtTheEndsAndShrinksOnlyWhenOverscrolled) {
    // 100,000 rows of 46 in a 400 high view: the fraction alone would give a thumb under 1.
    const double max = 100'000.0 * 46 - 400;
    for (double pixels : {0.0, 5000.0, max})
        EXPECT_EQ(KorvoScrollbarGeometry::thumbExtent({0, max, pixels, 400}), 36) << pixels;
    // Overscrolled by 10 % of the view: half the minimum; by 20 % or more: down to 8.
    EXPECT_DOUBLE_EQ(KorvoScrollbarGeometry::thumbExtent({0, max, -40, 400}), 18);
    EXPECT_DOUBLE_EQ(KorvoScrollbarGeometry::thumbExtent({0, max, max + 100, 400}), 8);
    // A track shorter than 36 gives a thumb as long as the track.
    EXPECT_EQ(KorvoScrollbarGeometry::thumbExtent({0, 5000, 100, 30}), 24);
    // A short list: the visible fraction of the track.
    EXPECT_DOUBLE_EQ(KorvoScrollbarGeometry::thumbExtent({0, 400, 0, 400}), 394.0 / 2);
}

TEST(ScrollbarGeometry, ThumbPositionAndTrackToScroll) {
    const KorvoScrollMetrics m{0, 1000, 500, 406}; // track 400
    const double thumb = KorvoScrollbarGeometry::thumbExtent(m);
    EXPECT_DOUBLE_EQ(KorvoScrollbarGeometry::thumbOffset(m), 0.5 * (400 - thumb) + 3);
    EXPECT_DOUBLE_EQ(KorvoScrollbarGeometry::trackToScroll(m, 10), 1000 * 10 / (400 - thumb));
    const QRectF rect =
        KorvoScrollbarGeometry::thumbRect(KorvoScrollAxis::vertical, m, {300, 406}, 8);
    EXPECT_EQ(rect.left(), 300 - 8 - 3);
    EXPECT_EQ(rect.width(), 8);
}

TEST(ScrollbarGeometry, ContentThatFitsOrATinyViewHasNoThumb) {
    EXPECT_TRUE(
        KorvoScrollbarGeometry::thumbRect(KorvoScrollAxis::vertical, {0, 0, 0, 400}, {300, 400}, 8)
            .isEmpty());
    EXPECT_TRUE(
        KorvoScrollbarGeometry::thumbRect(KorvoScrollAxis::vertical, {0, 500, 0, 6}, {300, 6}, 8)
            .isEmpty());
}

TEST(ScrollbarGeometry, HoverBandsAlongTheRightAndBottomEdgesTheCornerVertical) {
    const QSizeF size(300, 200);
    struct Case {
        QPointF at;
        KorvoScrollAxis axis;
    };
    for (const Case& c :
         {Case{{150, 100}, KorvoScrollAxis::none}, Case{{284, 10}, KorvoScrollAxis::vertical},
          Case{{283.9, 10}, KorvoScrollAxis::none}, Case{{10, 190}, KorvoScrollAxis::horizontal},
          Case{{295, 195}, KorvoScrollAxis::vertical}, Case{{310, 10}, KorvoScrollAxis::none}})
        EXPECT_EQ(KorvoScrollbarGeometry::hoverAxis(c.at, size, 16), c.axis)
            << c.at.x() << "," << c.at.y();
}
