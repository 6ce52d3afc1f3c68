// Tests of the capture arithmetic: safe names and the name builders, the
// extension correction, the scale of a picture printed alone, and the page
// layout of a window printed into a rectangle.
#include "chart/capture_layout.h"

#include "core/file_names.h"
#include "core/tests/chart_fixtures.h"

#include <gtest/gtest.h>

TEST(CaptureLayout, NamesFromTitlesAreSafeAndDated) {
    const double day = fixtures::Day(2024, 3, 5);
    EXPECT_EQ(CaptureUploadName("Gold/Silver", day, ".gif"), "QV6_Gold_Silver_Mar_05_24.gif");
    EXPECT_EQ(CaptureEmailName("Gold/Silver", day), "QV6_Gold_Silver Mar 05 2024");
    EXPECT_EQ(SafeCaptureName("a\\b:c*d?e\"f'g<h>i|j\tk\x7fl m.n"), "a_b_c_d_e_f_g_h_i_j_k_l m.n");
}

// Another picture's extension becomes the dialog's; any other dot belongs to
// the name, so a dotted name keeps its tail and gets the extension after it.
TEST(CaptureLayout, OtherExtensionsBecomeTheDialogs) {
    struct Case {
        const char* path;
        const char* ext;
        const char* want;
        bool changed;
    };
    const Case cases[] = {{"/c/chart.jpg", "gif", "/c/chart.gif", true},
                          {"/c/chart.GIF", "gif", "/c/chart.GIF", false},
                          {"/c/chart", "bmp", "/c/chart.bmp", false},
                          {"/c/a.b/chart.gif", "bmp", "/c/a.b/chart.bmp", true},
                          {"/c/shot 2.5", "gif", "/c/shot 2.5.gif", false},
                          {"/c/res.27.11", "bmp", "/c/res.27.11.bmp", false}};
    for (const auto& c : cases) {
        const TFileNameChoice got = ChosenFileName(c.path, c.ext, CaptureImageExtensions());
        EXPECT_EQ(got.path, c.want) << c.path;
        EXPECT_EQ(got.replaced, c.changed) << c.path;
    }
    EXPECT_EQ(ExtensionChangedMessage("chart.jpg", "gif"), "chart.jpg is not valid. File extension changed to \".gif\"");
}

TEST(CaptureLayout, APictureAlonePrintsByWholeFactorsOrShrinksToFit) {
    struct Case {
        int page_w, page_h, pic_w, pic_h;
        double scale;
        TCaptureRect place;
    };
    const Case cases[] = {
        {5100, 6600, 800, 600, 6, {150, 1000, 4950, 4600}},     // 6 across, 11 down
        {5100, 6600, 5100, 6600, 1, {0, 0, 5100, 6600}},
        {1000, 1000, 600, 400, 1, {200, 200, 800, 600}},
        {1000, 800, 2000, 400, 0.5, {0, 200, 1000, 400}},     // wider than the page: half size
        {1000, 800, 500, 1600, 0.5, {375, 0, 625, 800}},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CapturePrintScale(c.page_w, c.page_h, c.pic_w, c.pic_h), c.scale) << c.pic_w;
        EXPECT_EQ(CapturePrintPlace(c.page_w, c.page_h, c.pic_w, c.pic_h), c.place) << c.pic_w;
    }
}

TEST(CaptureLayout, PrintedColumnsAndPanesTakeTheirPaperSizes) {
    TChartPrintInput in;
    in.page = {600, 600, 4800, 6000};
    in.printer_dpi_x = in.printer_dpi_y = 600;
    in.screen_dpi_x = 96;
    in.price_axis_width = 48;    // 300 printer pixels
    in.price_label_width = 0;
    const TChartPrintLayout plain = ChartPrintLayout(in);
    EXPECT_EQ(plain.chart, (TCaptureRect{600, 600, 4500, 6000 - 150}));
    EXPECT_EQ(plain.price_axis, (TCaptureRect{4500, 600, 4800, 5850}));
    EXPECT_EQ(plain.time_axis, (TCaptureRect{600, 5850, 4500, 6000}));
    EXPECT_EQ(plain.prz, TCaptureRect{});

    // Both price-study columns: half an inch narrower, a quarter each.
    in.prz_visible = in.cpp_visible = true;
    const TChartPrintLayout columns = ChartPrintLayout(in);
    EXPECT_EQ(plain.chart.Width() - columns.chart.Width(), 300);
    EXPECT_EQ(columns.prz, (TCaptureRect{4200, 600, 4350, 5850}));
    EXPECT_EQ(columns.cpp, (TCaptureRect{4350, 600, 4500, 5850}));

    // Three stacked panes take 2.25 inches under the time axis; one (the
    // tabbed panes' selected one) three quarters of an inch.
    in.prz_visible = in.cpp_visible = false;
    in.printed_panes = 3;
    const TChartPrintLayout stacked = ChartPrintLayout(in);
    EXPECT_EQ(plain.chart.Height() - stacked.chart.Height(), 1350);
    ASSERT_EQ(stacked.panes.size(), 3u);
    EXPECT_EQ(stacked.panes[0].top, stacked.time_axis.bottom);
    EXPECT_EQ(stacked.panes[2], (TCaptureRect{600, 5550, 4500, 6000}));
    in.printed_panes = 1;
    EXPECT_EQ(plain.chart.Height() - ChartPrintLayout(in).chart.Height(), 450);
}
