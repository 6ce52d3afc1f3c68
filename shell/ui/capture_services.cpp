// capture_services.cpp — see capture_services.h.
#include "shell/ui/capture_services.h"

#include "chart/ui/browse_bar_list_form.h"
#include "chart/ui/chart_capture.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/file_dialogs.h"
#include "shell/bar_csv_export.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_host.h"
#include "shell/ui/capture_email_form.h"
#include "shell/ui/capture_ftp_form.h"
#include "shell/ui/capture_setup_form.h"

#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <exception>

namespace {

// Connects the chart windows to the dialogs that capture, upload, mail, print and export.
// InstallCaptureServices fills the service slots and two command entries; each upload or mail
// builds its form for that one call, and the commands act on the active child when it is a chart
// window. RemoveCaptureServices clears the same slots and entries.
TChartChildWindow* ActiveChartWindow(IShellHost& host) {
    return dynamic_cast<TChartChildWindow*>(host.GetActiveChild());
}

std::optional<TCaptureChoice> RunCaptureSetup(QWidget* owner, int width, int height, int largest_width,
                                              int largest_height) {
    TsnapshotSetupForm form(owner);
    form.SetLargestSize(largest_width, largest_height);
    // Anything but 1 gives no choice; the size limit has to be set before the form runs.
    if (form.Execute(width, height) != 1) return std::nullopt;
    return TCaptureChoice{form.Format(), form.IsFTPSelected(), form.CaptureWidth(), form.CaptureHeight()};
}

void PrintCapture(QWidget* owner, const QImage& picture) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) return;
    // The painter's origin is the printable area's corner.
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    PrintCapturePicture(painter, QRect(QPoint(0, 0), page), picture);
    painter.end();
}

}  // namespace

void ExportBarsToCsv(QWidget* owner, TChart& chart, int first, int last) {
    const std::string path = BrowseSaveFile(owner, GetExportFolder(), "csv files (*.csv)|*.csv", "csv", "");
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (path.empty()) return;
    try {
        SaveBarsCsv(chart, first, last, path);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void InstallCaptureServices(QWidget* owner) {
    // The slot may outlive the window; the QPointer then yields null and the dialog opens without
    // an owner.
    QPointer<QWidget> kept(owner);
    ChartWindowServices().ExportBarsToCsv.Fill(
        [kept](TChart& chart, int first, int last) { ExportBarsToCsv(kept.data(), chart, first, last); });
    PendingForms().BrowseBarList.Fill(&MakeBrowseBarListForm);

    TCaptureDialogs& dialogs = CaptureDialogs();
    dialogs.Setup.Fill(&RunCaptureSetup);
    dialogs.Upload.Fill([](QWidget* o, const QByteArray& data, const std::string& name) {
        TFTPForm form(o);
        form.UploadStream(data, name);
    });
    dialogs.Email.Fill([](QWidget* o, const QImage& picture, const std::string& name) {
        TSetupEmailForm form(o);
        form.Execute(picture, name);
    });
    dialogs.Print.Fill(&PrintCapture);
    // With no active chart window both do nothing.
    InstallCommandEntry("CaptureasGIF1", [](IShellHost& host) {
        if (TChartChildWindow* w = ActiveChartWindow(host)) w->CaptureOrPrint();
    });
    InstallCommandEntry("EmailChartAction", [](IShellHost& host) {
        if (TChartChildWindow* w = ActiveChartWindow(host)) w->EmailCapture();
    });
}

// Undoes InstallCaptureServices slot by slot, so a service added there needs its Clear here. The
// two commands are replaced by empty entries instead.
void RemoveCaptureServices() {
    ChartWindowServices().ExportBarsToCsv.Clear();
    PendingForms().BrowseBarList.Clear();
    TCaptureDialogs& dialogs = CaptureDialogs();
    dialogs.Setup.Clear();
    dialogs.Upload.Clear();
    dialogs.Email.Clear();
    dialogs.Print.Clear();
    InstallCommandEntry("CaptureasGIF1", {});
    InstallCommandEntry("EmailChartAction", {});
}
