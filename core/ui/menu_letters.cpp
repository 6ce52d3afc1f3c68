// menu_letters.cpp — see menu_letters.h.
#include "core/ui/menu_letters.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>

namespace {

// The letter a caption underlines, upper case, as the menu compares it; 0 for none.
int MnemonicLetter(const QString& caption) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    return mnemonic.isEmpty() ? 0 : (mnemonic[0].toCombined() & 0xffff);
}

class TMenuLetters final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || !menu->isVisible()) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The keys the menu itself reads as letters: plain, with Shift or with Alt.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier && mods != Qt::AltModifier) return false;
        if (key->text().size() != 1 || !key->text().front().isPrint()) return false;
        // A style that searches the items as the user types reads letters its own way.
        if (mods == Qt::NoModifier && menu->style()->styleHint(QStyle::SH_Menu_KeyboardSearch, nullptr, menu))
            return false;
        const int letter = key->text().front().toUpper().unicode();
        QAction* pick = nullptr;
        int enabled = 0;
        bool dimmed = false;
        for (QAction* a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator() || menu->actionGeometry(a).isNull()) continue;
            if (MnemonicLetter(a->text()) != letter) continue;
            if (a->isEnabled()) {
                pick = a;
                ++enabled;
            } else {
                dimmed = true;
            }
        }
        // Without a dimmed bearer the menu's own rule is this one.
        if (enabled != 1 || !dimmed) return false;
        // The item taken as the menu takes it at Return: the command runs
        // and the menus close, or the submenu opens.
        menu->setActiveAction(pick);
        if (!pick->menu() || !pick->menu()->isVisible()) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        }
        return true;
    }
};

}  // namespace

void InstallMenuLetters(QApplication& app) { app.installEventFilter(new TMenuLetters(&app)); }
