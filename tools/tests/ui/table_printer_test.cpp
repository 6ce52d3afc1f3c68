// The table printer: rows flow over as many pages as they need, a short
// table takes one page, the caller can stop between pages, and a printed PDF
// holds the pages the printer says it printed.
#include "core/ui/tests/qt_test_support.h"
#include "tools/ui/table_printer.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

}  // namespace
