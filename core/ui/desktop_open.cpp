// desktop_open.cpp — see desktop_open.h.
#include "core/ui/desktop_open.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

namespace {
// The opener answers once it has handed the file on; one still busy after
// this long has found its program, which is what it is waited for.
constexpr int kOpenerAnswerMs = 5000;

std::string OpenerFailure(int code) {
    switch (code) {
        case 2: return "the file was not found";
        case 3: return "no program for it is installed";
        case 4: return "no program could open it";
        default: return "the desktop's opener failed (code " + std::to_string(code) + ")";
    }
}
TDesktopOpener& Replacement() {
    static TDesktopOpener opener;
    return opener;
}
}  // namespace

TDesktopOpener SetDesktopOpener(TDesktopOpener opener) { return std::exchange(Replacement(), std::move(opener)); }

bool OpenWithDesktop(const QUrl& url, std::string* why) {
    if (Replacement()) {
        std::string reason;
        const bool opened = Replacement()(url, &reason);
        if (!opened && why) *why = reason;
        return opened;
    }
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        // A desktop without the common opener: Qt's own way, whose answer is all there is.
        if (QDesktopServices::openUrl(url)) return true;
        if (why) *why = "the desktop has no program to open it";
        return false;
    }
    // On the heap: an opener still busy when the wait ends goes on alone and
    // is freed when it finishes.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() && !url.hasFragment() ? url.toLocalFile() : url.toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        if (why) *why = process->errorString().toStdString();
        delete process;
        return false;
    }
    // Still handing it on when the wait ends: the program was found.
    if (!process->waitForFinished(kOpenerAnswerMs)) return true;
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened && why)
        *why = OpenerFailure(process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1);
    process->deleteLater();
    return opened;
}
