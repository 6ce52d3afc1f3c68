// desktop_open.cpp — see desktop_open.h.
#include "core/ui/desktop_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

namespace {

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

bool OpenWithDesktop(const QUrl& url, TOpenFailed failed) {
    const auto fail = [&failed](const std::string& why) {
        if (failed) failed(why);
        return false;
    };
    if (Replacement()) {
        std::string why;
        return Replacement()(url, &why) || fail(why);
    }
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        // A desktop without the common opener: Qt's own way, whose answer is all there is.
        return QDesktopServices::openUrl(url) || fail("the desktop has no program to open it");
    }
    // The opener answers when it has handed the file on, or when the program
    // it started ends; however long that takes, the windows go on meanwhile.
    // Owned by the application, so one still waiting when the program ends
    // goes with it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() && !url.hasFragment() ? url.toLocalFile() : url.toString()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto told = std::make_shared<TOpenFailed>(std::move(failed));
    const auto answer = [process, told](const std::string& why) {
        process->disconnect();
        process->deleteLater();
        if (!why.empty() && *told) (*told)(why);
    };
    QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) answer("the desktop's opener ended abnormally");
        else answer(code == 0 ? std::string() : OpenerFailure(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) answer(process->errorString().toStdString());
    });
    process->start();
    return true;
}
