#include "app/cli/WindowCommands.h"

#include "app/AppContainer.h"
#include "app/cli/OfflineCopyCommands.h"
#include "features/home/HomeNotifier.h"
#include "features/home/LibraryBackup.h"

DeepLinkIntake::ReportingCommandHandler windowCommandHandler(AppContainer &container)
{
    return [&container](const QString &command, DeepLinkIntake::Progress progress) {
        HomeNotifier *library = container.home();
        if (OfflineCopyCommands::isOfflineCopyCommand(command)) {
            return OfflineCopyCommands::handle(container.fileDownloadService(), container.preferences(),
                                               [library] { return library->state().movieFiles(); }, command,
                                               std::move(progress));
        }
        return LibraryBackup::handleCommand(library, command);
    };
}
