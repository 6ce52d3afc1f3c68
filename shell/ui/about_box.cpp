// about_box.cpp — see about_box.h.
#include "shell/ui/about_box.h"

#include "core/text_utils.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <iterator>

// Builds a fixed-size dialog with a white panel holding a title, a version line, a drawn wave and
// the maker's lines. The constructor makes the widgets once, and Qt parent ownership frees them
// with the dialog. The version text is only a placeholder until showEvent fills it in. Mouse
// releases on the panel or picture go through eventFilter, which closes the box.
TAboutQV::TAboutQV(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Quovane");
    setObjectName("AboutQV");
    // A fixed form: a title and a close box, nothing to size it by.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel_ = panel;
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    outer->addWidget(panel);

    auto* layout = new QVBoxLayout(panel);
    auto* name = new QLabel("Quovane", panel);
    QFont big = name->font();
    big.setPointSize(24);
    big.setBold(true);
    name->setFont(big);
    name->setStyleSheet("color: navy;");
    name->setAlignment(Qt::AlignCenter);
    version_label_ = new QLabel("Version 0 Build 0 ", panel);
    version_label_->setObjectName("VersionLabel");
    version_label_->setStyleSheet("color: navy;");
    version_label_->setAlignment(Qt::AlignCenter);

    QPixmap pixmap(200, 64);
    pixmap.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixmap is handed to the label; the 7 passed
        // to drawPolyline must match the number of points in wave.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 128), 3));
        const QPointF wave[] = {{8, 52}, {40, 14}, {64, 38}, {104, 6}, {128, 30}, {160, 12}, {192, 44}};
        p.drawPolyline(wave, 7);
    }
    picture_ = new QLabel(panel);
    picture_->setObjectName("Image1");
    picture_->setPixmap(pixmap);
    picture_->setAlignment(Qt::AlignCenter);

    layout->addWidget(name);
    layout->addWidget(version_label_);
    layout->addWidget(picture_);
    for (std::size_t i = 0; i < std::size(kMakerLines); ++i) {
        auto* l = new QLabel(QString::fromUtf8(kMakerLines[i]), panel);
        // Object names count from 1, so index 0 becomes MakerLine1.
        l->setObjectName(QString("MakerLine%1").arg(i + 1));
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    // A fixed form: as large as its lines make it, never resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // A click on the panel or on the picture closes the box.
    panel->installEventFilter(this);
    picture_->installEventFilter(this);
}

void TAboutQV::showEvent(QShowEvent* event) {
    // Read again on each show and set before the base handler runs, so the placeholder is replaced
    // by then.
    version_label_->setText(QString::fromStdString(GetVersionText()));
    QDialog::showEvent(event);
}

bool TAboutQV::eventFilter(QObject* watched, QEvent* event) {
    // Plain text labels ignore mouse events, so a release over them passes up to the panel and
    // closes the box too.
    if ((watched == panel_ || watched == picture_) && event->type() == QEvent::MouseButtonRelease) {
        // A modal box is rejected so that a waiting exec() returns; a modeless one is just hidden
        // and can be shown again.
        if (isModal()) reject(); else hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
