// chart_capture.cpp — see chart_capture.h; also the chart window's capture,
// e-mail and print commands (members of TChartChildWindow).
#include "chart/ui/chart_capture.h"

#include "chart/capture_layout.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/time_converter.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "core/ui/gif_writer.h"
#include "platform/file_replace.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <filesystem>

namespace {
constexpr int kCreditLineHeight = 15;
}  // namespace

TCaptureDialogs& CaptureDialogs() {
    static TCaptureDialogs dialogs;
    return dialogs;
}

QImage ComposeCapture(const QImage& client, const QImage* title_bar, const QString& caption, int caption_height) {
    const int c = caption_height;
    QImage picture(client.width(), c + client.height() + kCreditLineHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, c, client);
    if (title_bar) {
        p.drawImage(0, 0, *title_bar);
    } else {
        QFont bold = p.font();
        bold.setBold(true);
        bold.setPixelSize(std::max(GetCaptionFontHeight() - 4, 8));
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 2, picture.width(), std::max(c - 2, 1)), Qt::AlignHCenter | Qt::AlignTop, caption);
        p.drawLine(0, c, picture.width(), c);
    }
    QFont credit("Tahoma");
    credit.setPixelSize(11);
    p.setFont(credit);
    p.setPen(Qt::black);
    p.drawText(QRect(0, c + client.height(), picture.width(), kCreditLineHeight), Qt::AlignCenter,
               QString::fromStdString(CaptureCreditText()));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
    return picture;
}

bool SaveBitmapAsBmp(const QImage& picture, const std::string& path, std::string* error) {
    // Made whole in memory, then put in the target's place in one step.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "BMP")) {
        if (error) *error = picture.isNull() ? "there is no picture" : "the picture could not be made into a bitmap";
        return false;
    }
    const QByteArray& bytes = buffer.data();
    return platform::ReplaceFileContents(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                                         error);
}

bool SaveCaptureFile(const QImage& picture, const std::string& path, bool gif) {
    std::string why;
    if (gif ? SaveBitmapAsGif(picture, path, &why) : SaveBitmapAsBmp(picture, path, &why)) return true;
    ShowMessageBox("An error occurred saving: " + path + ": " + why + ".");
    return false;
}

void PrintCapturePicture(QPainter& painter, const QRect& page, const QImage& picture) {
    const TCaptureRect r = CapturePrintPlace(page.width(), page.height(), picture.width(), picture.height());
    painter.drawImage(QRect(page.left() + r.left, page.top() + r.top, r.Width(), r.Height()), picture);
}

// ---- the chart window's commands ----

QImage TChartChildWindow::CaptureBitmap() {
    const int c = GetCaptionHeight();
    const QImage client = client_->grab().toImage();
    const QString caption = windowTitle();
    if (isMaximized()) return ComposeCapture(client, nullptr, caption, c);
    // The window's own title bar: the c pixels of its frame above the client.
    const QPoint at = client_->mapTo(this, QPoint(0, 0));
    const QImage title = grab(QRect(at.x(), std::max(at.y() - c, 0), client_->width(), c)).toImage();
    return ComposeCapture(client, &title, caption, c);
}

void TChartChildWindow::CaptureOrPrint() {
    const int c = GetCaptionHeight();
    const int width_now = client_->width(), height_now = client_->height() + c + kCreditLineHeight;
    // The largest picture: the client at the largest size this window can
    // have, its own frame around it: the screen's, or its chart area's where
    // that is larger (never below the size it has). The window may stand
    // past the chart area's edge for the picture; the program's window
    // around it does not count: a maximized main window leaves the chart
    // area all its room.
    QSize largest(width_now, height_now);
    QSize room;
    if (const QScreen* s = screen()) room = s->availableGeometry().size();
    if (const QMdiArea* area = mdiArea()) room = room.expandedTo(area->viewport()->size());
    if (!room.isEmpty()) {
        room -= size() - client_->size();
        largest = largest.expandedTo(QSize(room.width(), room.height() + c + kCreditLineHeight));
    }
    const std::optional<TCaptureChoice> choice =
        CaptureDialogs().Setup(this, width_now, height_now, largest.width(), largest.height());
    if (!choice) return;
    const QSize size_before = size();
    const TChartView& view = chart_box_->View();
    const int first_before = view.FirstVisibleBar, last_before = view.LastVisibleBar;
    if (choice->width != width_now || choice->height != height_now) {
        // The client takes the new size for the picture; the frame grows or shrinks with it.
        const QSize client(std::clamp(choice->width, 1, largest.width()),
                           std::clamp(choice->height - c - kCreditLineHeight, 1,
                                      std::max(largest.height() - c - kCreditLineHeight, 1)));
        resize(size() + (client - client_->size()));
        ArrangePanes();
        RepaintChart();
    }
    // The picture is made at once, while the window stands at the size
    // chosen: a dialog shown first (the file's name) would let the area fit
    // a maximized window back to its place before the picture was taken.
    const QImage picture = CaptureBitmap();
    // The window goes back to its own size before the picture goes anywhere.
    if (size() != size_before) {
        resize(size_before);
        // Back at its size the window shows the bars it showed: the count
        // scaled to the picture's width and back would not come out exact.
        chart_box_->View().SetRange(first_before, last_before);
        chart_box_->View().KeepRange();
        SettleKeptRange();
    }
    RepaintChart();
    DeliverCapture(*choice, picture);
}

void TChartChildWindow::DeliverCapture(const TCaptureChoice& choice, const QImage& picture) {
    if (choice.format == kCapturePrint) {
        CaptureDialogs().Print(this, picture);
        return;
    }

    const bool gif = choice.format == kCaptureGif;
    const std::string extension = gif ? "gif" : "bmp";
    if (!choice.ftp) {
        std::string folder = ReadIniPath("Capture");
        if (folder.empty()) folder = GetBaseFolder();
        // Another picture's extension typed into the dialog is replaced, and
        // the user told; the dialog asks before a file is replaced.
        const std::string path =
            BrowseSaveFile(this, folder, gif ? "GIF Files|*.gif" : "BMP Files|*.bmp", extension, "",
                           {.title = gif ? "Chart Capture (as GIF)" : "Chart Capture (as Bitmap)",
                            .replaceable = CaptureImageExtensions()});
        if (path.empty()) return;
        WriteIniPath("Capture", std::filesystem::path(path).parent_path().string());
        SaveCaptureFile(picture, path, gif);
        return;
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A picture that cannot be made into a stream sends nothing.
    if (!(gif ? SaveBitmapAsGifStream(picture, buffer) : picture.save(&buffer, "BMP"))) return;
    CaptureDialogs().Upload(this, data, CaptureUploadName(DefaultTitle(), NowSerial(), "." + extension));
}

void TChartChildWindow::EmailCapture() {
    const QImage picture = CaptureBitmap();
    CaptureDialogs().Email(this, picture, CaptureEmailName(DefaultTitle(), NowSerial()));
}

void TChartChildWindow::PrintToRect(QPainter& painter, const QRect& rect) {
    TPaintContext context;
    context.target = TPaintContext::kPrinter;
    context.dpi_x = painter.device() ? painter.device()->logicalDpiX() : 96;
    context.dpi_y = painter.device() ? painter.device()->logicalDpiY() : 96;
    context.screen_dpi = logicalDpiX();

    TChartPrintInput in;
    in.page = {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    in.printer_dpi_x = context.dpi_x;
    in.printer_dpi_y = context.dpi_y;
    in.screen_dpi_x = logicalDpiX();
    in.price_axis_width = price_box_->isVisibleTo(this) ? price_box_->width() : 0;
    in.price_label_width = price_label_box_->isVisibleTo(this) ? price_label_box_->width() : 0;
    in.prz_visible = prz_column_->isVisibleTo(this);
    in.cpp_visible = cpp_column_->isVisibleTo(this);
    in.time_axis_visible = time_box_->isVisibleTo(this);
    in.printed_panes = time_studies_->PrintCount();
    const TChartPrintLayout layout = ChartPrintLayout(in);

    // Each pane keeps to its rectangle, as on screen: swing lines that start
    // before the first printed bar stop at the chart area's edge.
    auto print_pane = [&](TQVGraphBox* pane, const TCaptureRect& r) {
        if (r.Width() <= 0 || r.Height() <= 0) return;
        painter.save();
        painter.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
        pane->SetPrintRect(r.left, r.top, r.right, r.bottom);
        pane->PrintTo(painter, context);
        painter.restore();
    };
    print_pane(chart_box_, layout.chart);
    print_pane(price_label_box_, layout.price_label);
    print_pane(prz_column_, layout.prz);
    print_pane(cpp_column_, layout.cpp);

    // The chart area's frame, from the columns' right edge round to it again.
    const TCaptureRect& chart = layout.chart;
    int columns_right = chart.right;
    for (const TCaptureRect* r : {&layout.price_label, &layout.prz, &layout.cpp})
        if (r->Width() > 0) columns_right = r->right;
    // A screen pixel wide at the page's resolution, its ink wholly inside the
    // frame's edges (the pen's path runs half its width in), so none falls
    // outside the page's rectangle.
    painter.save();
    painter.setClipping(false);
    const int frame = context.Scaled(1);
    if (frame <= 1) {
        painter.setPen(QPen(Qt::black, 0, Qt::SolidLine));
        painter.drawPolyline(QPolygon({QPoint(columns_right, chart.bottom), QPoint(chart.left, chart.bottom),
                                       QPoint(chart.left, chart.top), QPoint(columns_right, chart.top)}));
    } else {
        painter.setPen(QPen(Qt::black, frame, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const double half = frame / 2.0, right = columns_right + 1.0;
        const double left = chart.left + half, top = chart.top + half, bottom = chart.bottom + 1.0 - half;
        painter.drawPolyline(QPolygonF({QPointF(right, bottom), QPointF(left, bottom), QPointF(left, top),
                                        QPointF(right, top)}));
    }
    painter.restore();

    print_pane(price_box_, layout.price_axis);
    print_pane(time_box_, layout.time_axis);
    int bottom = layout.time_axis.Height() > 0 ? layout.time_axis.bottom : chart.bottom;
    if (!layout.panes.empty()) {
        time_studies_->PrintFirst();
        for (const TCaptureRect& r : layout.panes) {
            if (time_studies_->PrintDone()) break;
            if (TQvTimeStudyBox* pane = time_studies_->PrintCurrent()) print_pane(pane, r);
            bottom = r.bottom;
            time_studies_->PrintNext();
        }
    }

    // Header and footer in black Tahoma 8.
    painter.save();
    painter.setClipping(false);
    QFont font("Tahoma", 8);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font, painter.device());
    // The header ends 5 screen pixels above the chart area, in the printer's
    // pixels: clear of the top price label, which may reach a little above it.
    const int gap = RoundOr0(5.0 * context.dpi_y / std::max(logicalDpiY(), 1));
    const int header_top = chart.top - metrics.height() - gap;
    painter.drawText(QPoint(in.page.left, header_top + metrics.ascent()),
                     QString::fromStdString(CaptureCreditText()) + "  " + windowTitle());
    std::string footer;
    if (const std::string swings = GetPrimarySwingName(); !swings.empty()) footer = "Swing file: " + swings;
    if (const std::string study = PaneStudyName(); !study.empty())
        footer += (footer.empty() ? "" : "  -  ") + std::string("Study: ") + study;
    if (!footer.empty())
        painter.drawText(QPoint(in.page.left, bottom + metrics.ascent()), QString::fromStdString(footer));
    painter.restore();

    // The last-bar panel's six texts at the right of the header's line.
    if (top_panel_ && top_panel_->isVisibleTo(this) && last_labels_[0]) {
        painter.save();
        painter.setClipping(false);
        QStringList texts;
        for (QLabel* l : last_labels_) texts << l->text();
        QFont date_font = last_labels_[0]->font();
        const QFontMetrics date_metrics(date_font, painter.device());
        int x = in.page.right - date_metrics.horizontalAdvance(texts.join("   "));
        for (int k = 0; k < 6; ++k) {
            QFont f = last_labels_[k]->font();
            const QFontMetrics m(f, painter.device());
            painter.setFont(f);
            painter.setPen(last_labels_[k]->palette().color(QPalette::WindowText));
            const QString text = k < 5 ? texts[k] + "  " : texts[k];
            painter.drawText(QPoint(x, header_top + m.ascent()), text);
            x += m.horizontalAdvance(text);
        }
        painter.restore();
    }
}
