#include "shell/application.h"

#include "backup/backuprules.h"
#include "documents/documentrules.h"
#include "shell/commandline.h"
#include "shell/passwordgate.h"
#include "shell/runninginstance.h"
#include "shell/screens.h"
#include "storage/programfolder.h"
#include "storage/safefiles.h"
#include "sync/recordcodecs.h"
#include "ui/services.h"
#include "ui/style.h"

#include <QApplication>
#include <QCoreApplication>

namespace shell {

void cleanLeftovers()
{
    safefiles::cleanLeftovers(programFolder::path());
    safefiles::cleanLeftovers(documents::attachments::folder());
}

int run(int argc, char* argv[])
{
    safefiles::prepareProcess();
    {
        // A command of the command line runs without screens and ends the run.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (commandline::wantsCommand(arguments)) {
            QCoreApplication app(argc, argv);
            return *commandline::run(QCoreApplication::arguments());
        }
    }
    QApplication app(argc, argv);
    ui::setUpApplication(app);
    bool inTray = false;
    if (const QString problem = commandline::takeWindowArguments(QApplication::arguments(), &inTray);
        !problem.isEmpty()) {
        ui::messages::error(problem);
        return commandline::Failed;
    }
    // A copy already running for this folder brings its window forward.
    RunningInstance instance(programFolder::path());
    if (instance.handOver(inTray ? RunningInstance::Request::Tray : RunningInstance::Request::Show))
        return commandline::Done;
    // While a restore goes on the folder's files are its own.
    if (backup::restoreRunning(programFolder::path())) {
        ui::messages::error(backup::RestoreRunningMessage);
        return commandline::Failed;
    }
    // A restore cut short (the power gone, the program killed) is finished
    // before any screen reads an archive.
    backup::finishPendingRestore(programFolder::path());
    cleanLeftovers();
    davsync::installRecordCodecs();
    Screens screens;
    instance.listen();
    QObject::connect(&instance, &RunningInstance::requested, &app, [&screens](RunningInstance::Request request) {
        if (request == RunningInstance::Request::Show)
            screens.bringForward();
    });
    if (inTray) {
        // Started at login with the reminders off on this desk: nothing to do.
        if (!screens.startInTray())
            return commandline::Done;
    } else {
        screens.gate()->show();
    }
    return QApplication::exec();
}

} // namespace shell
