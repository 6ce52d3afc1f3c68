// The table printer: rows flow over as many pages as they need, a short
// table takes one page, the caller can stop between pages, and a printed PDF
// holds the pages the printer says it printed.
#include "core/ui/tests/qt_test_support.h"
#include "tools/ui/table_printer.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

TStringTable Numbers(int rows) {
    TStringTable t(1, 4, 0);
    t.SetCell(0, 0, "Target Date");
    t.SetCell(1, 0, "Score");
    t.SetCell(2, 0, "Type");
    t.SetCell(3, 0, "hidden");
    for (int r = 1; r <= rows; ++r) t.AddRow({"1-Jan-2026", std::to_string(r * 10), "TR.1", "x"});
    return t;
}

int DarkPixels(const QImage& image, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

TEST(TablePrinter, RowsFlowOverPagesThatEachStartWithTheTitles) {
    TestApp();
    QImage image(600, 300, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(3780);
    TTablePrintOptions options;
    options.title = "mine.tcr";
    options.col_widths = {120, 50, 60, 0};

    int breaks = 0;
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_EQ(PaintStringTable(painter, QRectF(0, 0, 600, 300), Numbers(3), options, [&] { return ++breaks, true; }),
                  1);
    }
    EXPECT_EQ(breaks, 0);
    EXPECT_GT(DarkPixels(image, 0, 100), 50) << "title and rows are painted";
    EXPECT_EQ(DarkPixels(image, 0, 300) - DarkPixels(image, 0, 150), 0) << "nothing below three rows";

    QPainter painter(&image);
    const int pages = PaintStringTable(painter, QRectF(0, 0, 600, 300), Numbers(100), options, [&] { return ++breaks, true; });
    EXPECT_GT(pages, 3);
    EXPECT_EQ(breaks, pages - 1);
    // The caller may stop after the first page.
    EXPECT_EQ(PaintStringTable(painter, QRectF(0, 0, 600, 300), Numbers(100), options, [] { return false; }), 1);
    // Printing from a later row, up to an earlier last one.
    options.first_row = 90;
    options.last_row = 92;
    EXPECT_EQ(PaintStringTable(painter, QRectF(0, 0, 600, 300), Numbers(100), options, [] { return true; }), 1);
}

TEST(TablePrinter, APrintedPdfHoldsEveryPage) {
    TestApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("table.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    TTablePrintOptions options;
    options.title = "report";
    options.col_widths = {82, 59, 64, 0};
    const int pages = PrintStringTable(printer, Numbers(300), options);
    EXPECT_GT(pages, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
                  pdf.count("/Type /Page/") + pdf.count("/Type /Page>"),
              pages);
}

// The columns of ink in `image` between rows `top` and `bottom`: the first
// and the last.
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
    int first = image.width(), last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The title stands centred over the table, as the column titles stand
// centred in their cells; a title of several lines prints each line centred
// on a line of its own, above the table.
TEST(TablePrinter, TheTitleIsCentredOverTheTableLineByLine) {
    TestApp();
    struct Case { const char* what; std::string title; int lines; };
    const Case cases[] = {
        {"one line", "Custom Price Projection - Beta", 1},
        {"two lines", "Portfolio: Demo\nStandard Chart: Beta", 2},
    };
    for (const Case& c : cases) {
        QImage image(800, 400, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);  // 96 dpi
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        TTablePrintOptions options;
        options.title = c.title;
        options.col_widths = {200, 150, 150, 0};
        options.borders = false;
        {
            QPainter painter(&image);
            PaintStringTable(painter, QRectF(50, 0, 700, 400), Numbers(3), options, [] { return true; });
        }
        if (const char* dir = std::getenv("QV_PRINT_SHOT")) image.save(QString(dir) + "/title-" + QString::number(c.lines) + ".png");
        // The table: 500 pixels from x = 50; its middle at 300.
        const int line = QFontMetrics(QFont("Courier New", 9)).height() * 13 / 10 + 1;
        for (int l = 0; l < c.lines; ++l) {
            const auto [first, last] = InkColumns(image, l * line + 2, (l + 1) * line - 2);
            ASSERT_LT(first, last) << c.what << ": line " << l << " has ink";
            EXPECT_NEAR((first + last) / 2.0, 300, 8) << c.what << ": line " << l << " from " << first << " to " << last;
        }
        // Below the title lines: the column titles' row, then the rows.
        const auto [first, last] = InkColumns(image, c.lines * line + 2, (c.lines + 1) * line - 2);
        EXPECT_LT(first, 150) << c.what << ": the column titles follow the title";
    }
}

}  // namespace
