// mdi_base_form.cpp — see mdi_base_form.h.
#include "shell/base/mdi_base_form.h"

#include "core/log.h"
#include "core/xml_attr.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QTimer>
#include <QResizeEvent>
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

QRect TQVMDIBaseForm::NormalBounds() const {
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    return normal || !normal_bounds_.isValid() ? geometry() : normal_bounds_;
}

// The window's state is set before the area gives it its minimized or
// maximized bounds, so only bounds of the normal state are kept.
void TQVMDIBaseForm::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) normal_bounds_ = geometry();
}

void TQVMDIBaseForm::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) normal_bounds_ = geometry();
}

void TQVMDIBaseForm::WritePlacement(pugi::xml_node element) {
    const int status = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    // A minimized or maximized window keeps its normal size for the next
    // start; a minimized one is placed where its icon is.
    const QRect r = NormalBounds();
    const QPoint at = status == 1 ? geometry().topLeft() : r.topLeft();
    element.append_attribute("windowType") = WindowType();
    element.append_attribute("windowStatus") = status;
    element.append_attribute("left") = at.x();
    element.append_attribute("top") = at.y();
    element.append_attribute("width") = r.width();
    element.append_attribute("height") = r.height();
    element.append_attribute("userTitle") = user_title_.c_str();
}

void TQVMDIBaseForm::ReadPlacement(const pugi::xml_node& element) {
    // A stored file may say anything; a window far out of reach or of a size
    // no screen has (whose panes would each need an image that big) is
    // brought within bounds. A width or height below 0 keeps the window's
    // own, as SetPlacement does.
    static constexpr int kFarthest = 10000, kLargest = 10000;
    const auto size = [](int value) { return value < 0 ? -1 : std::min(value, kLargest); };
    const int left = std::clamp(ReadXmlInt(element, "left", 0), -kFarthest, kFarthest);
    const int top = std::clamp(ReadXmlInt(element, "top", 0), -kFarthest, kFarthest);
    const int w = size(ReadXmlInt(element, "width", widget() ? widget()->width() : width()));
    const int h = size(ReadXmlInt(element, "height", widget() ? widget()->height() : height()));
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
    QRect r = NormalBounds();
    r.moveTo(left, top);
    if (width >= 0) r.setWidth(width);
    if (height >= 0) r.setHeight(height);
    if (status == 1) {
        // The normal bounds first, so that restoring the icon gives them back.
        if (isMinimized() || isMaximized()) showNormal();
        setGeometry(r);
        showMinimized();
        move(left, top);
        return;
    }
    // A window the area maximized already (it keeps its windows maximized
    // as it switches between them) stays maximized, restoring to the bounds read.
    const bool maximized = isMaximized();
    if (isMinimized() || maximized) showNormal();
    setGeometry(r);
    if (status == 2 || maximized) showMaximized();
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

void TQVMDIBaseForm::CloseUnasked() {
    closing_unasked_ = true;
    close();
    closing_unasked_ = false;
}

bool TQVMDIBaseForm::CloseQuery() {
    TLeaveSteps steps;
    if (!AskBeforeLeaving(steps)) return false;
    steps.Run();
    return true;
}

void TQVMDIBaseForm::closeEvent(QCloseEvent* event) {
    const bool asked = closing_unasked_ || (host_ && host_->IsClosingWorkspace());
    if (!asked && !CloseQuery()) {
        event->ignore();
        RenewTitleBarHover();
        return;
    }
    closed_ = true;
    if (host_ && !tab_removed_) {
        tab_removed_ = true;
        host_->RemoveWindowTab(this);
    }
    QMdiSubWindow::closeEvent(event);
}

void TQVMDIBaseForm::RenewTitleBarHover() {
    // The question took the pointer from the title bar, and the window knows
    // which of its buttons is under the pointer only from the pointer's
    // moves: a user who answers by key and clicks the close box again without
    // moving would click nothing. The pointer's place is told once the click
    // that asked has been handled.
    QTimer::singleShot(0, this, [self = QPointer<TQVMDIBaseForm>(this)] {
        if (!self || self->closed_ || !self->isVisible()) return;
        const QPoint global = QCursor::pos();
        const QPoint local = self->mapFromGlobal(global);
        if (!self->rect().contains(local)) return;
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(self.data(), &move);
    });
}
