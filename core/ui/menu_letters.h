// menu_letters.h — the underlined letters of an open menu as the user reads
// them: a letter that exactly one enabled item of the menu bears picks that
// item (or opens its submenu), whatever disabled items bear the same letter.
// The toolkit counts the disabled items too, and with two bearers it only
// moves the highlight, so a letter next to a dimmed item would seem dead. A
// letter borne by several enabled items still moves the highlight among them.
// Installed on the application, it serves every menu of the program: the menu
// bar's, the popups of a right click, the submenus.
#pragma once

class QApplication;

// Installs the rule on `app`, which owns it.
void InstallMenuLetters(QApplication& app);
