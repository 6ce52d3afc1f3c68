// capture_layout.cpp — see capture_layout.h.
#include "chart/capture_layout.h"

#include "core/chart.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cmath>

// Works out names and rectangles for captures and prints, without drawing or touching files.
// Upload and e-mail names are joined from title and date, then pass through one character filter.
// A lone picture gets its scale first and its place from that; a whole window is cut out of the
// page, the chart taking what axes, columns and panes leave.
std::string SafeCaptureName(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Unsigned, so that bytes of 0x80 and above, as in UTF-8 letters, do not compare as
        // negative and fall under the control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"'<>|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

std::string CaptureUploadName(const std::string& title, double date, const std::string& extension) {
    return SafeCaptureName("QV6_" + title + "_" + FormatDatePattern("mmm_dd_yy", date) + extension);
}

std::string CaptureEmailName(const std::string& title, double date) {
    return SafeCaptureName("QV6_" + title + " " + FormatDatePattern("mmm dd yyyy", date));
}

std::string CaptureCreditText() { return "Quovane " + GetVersionText(); }

const std::vector<std::string>& CaptureImageExtensions() {
    static const std::vector<std::string> kExtensions{"gif", "bmp", "jpg", "jpeg", "png", "tif", "tiff"};
    return kExtensions;
}

double CapturePrintScale(int page_width, int page_height, int picture_width, int picture_height) {
    if (picture_width <= 0 || picture_height <= 0 || page_width <= 0 || page_height <= 0) return 1;
    // Integer division counts whole fits: a 300x200 picture on a 1000x900 page fits 3 across and 4
    // down, so the scale is 3. At 1200x200 nothing fits across, and the result is 1000/1200, about
    // 0.83.
    const int across = page_width / picture_width, down = page_height / picture_height;
    if (across >= 1 && down >= 1) return std::min(across, down);
    return std::min(static_cast<double>(page_width) / picture_width, static_cast<double>(page_height) / picture_height);
}

TCaptureRect CapturePrintPlace(int page_width, int page_height, int picture_width, int picture_height) {
    const double scale = CapturePrintScale(page_width, page_height, picture_width, picture_height);
    const int w = static_cast<int>(std::floor(picture_width * scale));
    const int h = static_cast<int>(std::floor(picture_height * scale));
    // With that 300x200 picture at scale 3, 900x600 is printed at left 50, top 100.
    const int left = (page_width - w) / 2;
    const int top = (page_height - h) / 3;
    return {left, top, left + w, top + h};
}

TChartPrintLayout ChartPrintLayout(const TChartPrintInput& in) {
    TChartPrintLayout out;
    // At 600 over 96 dpi the factor is 6.25, so a 40-pixel axis becomes 250 printer pixels.
    const double to_paper = in.screen_dpi_x > 0 ? in.printer_dpi_x / in.screen_dpi_x : 1;
    const int price_axis = static_cast<int>(std::lround(in.price_axis_width * to_paper));
    const int price_label = static_cast<int>(std::lround(in.price_label_width * to_paper));
    const int quarter_x = static_cast<int>(std::lround(in.printer_dpi_x * 0.25));
    const int prz = in.prz_visible ? quarter_x : 0;
    const int cpp = in.cpp_visible ? quarter_x : 0;
    const int time_axis = in.time_axis_visible ? static_cast<int>(std::lround(in.printer_dpi_y * 0.25)) : 0;
    const int pane_height = static_cast<int>(std::lround(in.printer_dpi_y * 0.75));
    const int panes = std::max(in.printed_panes, 0);

    TCaptureRect& chart = out.chart;
    chart.left = in.page.left;
    chart.top = in.page.top;
    chart.bottom = in.page.bottom - panes * pane_height - time_axis;
    chart.right = in.page.right - price_axis - price_label - prz - cpp;

    int x = chart.right;
    // Each call advances the shared x, so the order of the calls is the order on paper from left
    // to right; a hidden column yields an empty rectangle and takes no room.
    auto column = [&](int width) {
        if (width <= 0) return TCaptureRect{};
        const TCaptureRect r{x, chart.top, x + width, chart.bottom};
        x += width;
        return r;
    };
    out.price_label = column(price_label);
    out.prz = column(prz);
    out.cpp = column(cpp);
    out.price_axis = column(price_axis);
    if (time_axis > 0) out.time_axis = {chart.left, chart.bottom, chart.right, chart.bottom + time_axis};
    // The same heights were subtracted from the page for the chart's bottom, so the last pane ends
    // exactly at the page's bottom edge.
    int y = chart.bottom + time_axis;
    for (int i = 0; i < panes; ++i, y += pane_height) out.panes.push_back({chart.left, y, chart.right, y + pane_height});
    return out;
}
