// capture_layout.h — the arithmetic of a chart window's capture and print:
// the names a capture is saved, uploaded and mailed under, the scale and
// place of a picture printed alone on a page, and where each part of the
// window goes when the window prints in full resolution into a page
// rectangle. Plain functions, so every case is tested without a printer.
#pragma once
#include <string>
#include <vector>

// A rectangle with exclusive right and bottom edges.
struct TCaptureRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const TCaptureRect&) const = default;
};

// ---- names ----
// The text with every character that a file name cannot safely hold ("/",
// "\", ":", "*", "?", quotes, "<", ">", "|" and control characters) made "_".
std::string SafeCaptureName(const std::string& text);
// "QV6_<title>_<date mmm_dd_yy>" + extension (".gif" or ".bmp"), made safe:
// the name of an uploaded capture.
std::string CaptureUploadName(const std::string& title, double date, const std::string& extension);
// "QV6_<title> <date mmm dd yyyy>", made safe: the e-mail's attachment name.
std::string CaptureEmailName(const std::string& title, double date);
// The credit under a capture and in a print's header: the program and its version.
std::string CaptureCreditText();

// The extensions of pictures that a capture's dialog takes for another
// picture's: typed into the GIF dialog, ".bmp" or ".jpg" becomes ".gif" (and
// the user is told). Any other dot belongs to the name.
const std::vector<std::string>& CaptureImageExtensions();

// ---- a picture printed alone ----
// The factor a picture is printed with: the smaller of the whole numbers of
// times it fits across and down the page; a picture larger than the page in
// either direction is scaled down to fit by the fractional factor instead.
double CapturePrintScale(int page_width, int page_height, int picture_width, int picture_height);
// The picture's place on the page at that scale: centred across, its top
// at a third of the height left over.
TCaptureRect CapturePrintPlace(int page_width, int page_height, int picture_width, int picture_height);

// ---- the window printed into a page rectangle ----
struct TChartPrintInput {
    TCaptureRect page;                 // the page rectangle, printer pixels
    double printer_dpi_x = 600, printer_dpi_y = 600;
    double screen_dpi_x = 96;
    int price_axis_width = 0;          // screen pixels; 0 when hidden
    int price_label_width = 0;         // screen pixels; 0 when hidden
    bool prz_visible = false;
    bool cpp_visible = false;
    bool time_axis_visible = true;
    int printed_panes = 0;             // the time-study panes that print
};
struct TChartPrintLayout {
    TCaptureRect chart;                // the chart area
    TCaptureRect price_label;          // each empty when hidden
    TCaptureRect prz;
    TCaptureRect cpp;
    TCaptureRect price_axis;
    TCaptureRect time_axis;
    std::vector<TCaptureRect> panes;   // top to bottom
};
TChartPrintLayout ChartPrintLayout(const TChartPrintInput& in);
