// mdi_base_form.cpp — see mdi_base_form.h.
#include "shell/base/mdi_base_form.h"

#include "core/log.h"
#include "core/xml_attr.h"

#include <QCloseEvent>
#include <QMdiArea>

#include <algorithm>
#include <exception>

quint64 TQVMDIBaseForm::next_handle_ = 1;

TQVMDIBaseForm::TQVMDIBaseForm(QWidget* parent)
    : QMdiSubWindow(parent), handle_(next_handle_++), undo_(std::make_unique<TUndoManager>()) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kBaseFormWidth, kBaseFormHeight);
    undo_->Clear();
}

TQVMDIBaseForm::~TQVMDIBaseForm() = default;

void TQVMDIBaseForm::UpdateCaption() {
    setWindowTitle(QString::fromStdString(user_title_.empty() ? DefaultTitle() : user_title_));
}

void TQVMDIBaseForm::WriteElement(pugi::xml_node parent) {
    pugi::xml_node element = parent.append_child(ElementName().c_str());
    try {
        WritePlacement(element);
        WriteContent(element);
    } catch (const std::exception&) {
        Log().LogError("Error saving window\"" + windowTitle().toStdString() + "\" ");
        parent.remove_child(element);
    }
}

void TQVMDIBaseForm::WritePlacement(pugi::xml_node element) {
    const int status = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    // A minimized or maximized window keeps its normal bounds for the next start.
    QRect r = (status == 0) ? geometry() : normalGeometry();
    if (!r.isValid()) r = geometry();
    int left = r.left(), top = r.top();
    if (status == 1) {
        left = geometry().left();
        top = geometry().top();
    }
    element.append_attribute("windowType") = WindowType();
    element.append_attribute("windowStatus") = status;
    element.append_attribute("left") = left;
    element.append_attribute("top") = top;
    element.append_attribute("width") = r.width();
    element.append_attribute("height") = r.height();
    element.append_attribute("userTitle") = user_title_.c_str();
}

void TQVMDIBaseForm::ReadPlacement(const pugi::xml_node& element) {
    // A stored file may say anything; a window far out of reach or of a size
    // no screen has (whose panes would each need an image that big) is
    // brought within bounds.
    constexpr int kFarthest = 10000, kLargest = 10000;
    const int left = std::clamp(ReadXmlInt(element, "left", 0), -kFarthest, kFarthest);
    const int top = std::clamp(ReadXmlInt(element, "top", 0), -kFarthest, kFarthest);
    const int w = std::clamp(ReadXmlInt(element, "width", widget() ? widget()->width() : width()), 0, kLargest);
    const int h = std::clamp(ReadXmlInt(element, "height", widget() ? widget()->height() : height()), 0, kLargest);
    const int status = ReadXmlInt(element, "windowStatus", 0);
    const std::string title = ReadXmlString(element, "userTitle", "");
    SetPlacement(left, w, title, status, h, top);
}

bool TQVMDIBaseForm::LoadFromElement(const pugi::xml_node& element) {
    ReadPlacement(element);
    UpdateCaption();
    return true;
}

void TQVMDIBaseForm::SetPlacement(int left, int width, const std::string& user_title, int status, int height,
                                  int top) {
    user_title_ = user_title;
    QRect r = geometry();
    r.moveTo(left, top);
    if (width >= 0) r.setWidth(width);
    if (height >= 0) r.setHeight(height);
    if (status == 1) {
        setGeometry(r);
        showMinimized();
        move(left, top);
        return;
    }
    setGeometry(r);
    if (isMaximized()) return;
    if (status == 2) showMaximized();
}

void TQVMDIBaseForm::SaveUndoSnapshot() {
    auto doc = NewXmlDocument();
    auto root = doc->append_child("QV4UNDO");
    WriteUndo(root);
    // Without a private folder, or when the copy cannot be written, nothing
    // is counted: an undo must never meet a copy that is not there.
    const std::string file = undo_->NextFile();
    if (!file.empty() && !SaveXmlDocument(*doc, file)) undo_->PreviousFile();
    // Undo becomes possible: the main window's Undo command and its key follow.
    if (host_) host_->UpdateMainCommands();
}

void TQVMDIBaseForm::UndoLast() {
    const std::string file = undo_->PreviousFile();
    if (file.empty()) return;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return;
    pugi::xml_node root = doc.document_element();
    if (root) ReadUndo(root);
    if (host_) host_->UpdateMainCommands();
}

void TQVMDIBaseForm::closeEvent(QCloseEvent* event) {
    const bool workspace_closing = host_ && host_->IsClosingWorkspace();
    if (!workspace_closing && !CloseQuery()) {
        event->ignore();
        return;
    }
    closed_ = true;
    if (host_ && !tab_removed_) {
        tab_removed_ = true;
        host_->RemoveWindowTab(this);
    }
    QMdiSubWindow::closeEvent(event);
}
