/*
 * Builds the handler that sorts an incoming command to the screen, offline-copy or library-backup
 * code, the last taking whatever the first two do not claim. The container is captured by
 * reference and must outlive the handler.
 */
#include "app/cli/WindowCommands.h"

#include "app/AppContainer.h"
#include "app/ScreenCommand.h"
#include "app/cli/OfflineCopyCommands.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryBackup.h"

namespace {
// Wraps a ready answer in a task, so the synchronous show command returns the same type as the
// others.
QCoro::Task<QString> answered(QString answer)
{
    co_return answer;
}
} // namespace

DeepLinkIntake::ReportingCommandHandler windowCommandHandler(AppContainer &container, std::function<Router *()> router)
{
    return [&container, router](const QString &command, DeepLinkIntake::Progress progress) {
        HomeNotifier *library = container.home();
        if (ScreenCommand::isShowCommand(command))
            return answered(ScreenCommand::show(library, router ? router() : nullptr, command));
        if (OfflineCopyCommands::isOfflineCopyCommand(command)) {
            auto films = [library] { return library->state().movieFiles(); };
            return OfflineCopyCommands::handle(container.fileDownloadService(), std::move(films), command, std::move(progress));
        }
        return LibraryBackup::handleCommand(library, command);
    };
}
