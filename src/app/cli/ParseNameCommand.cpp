/*
 * Runs the file-name parser over each argument and prints what it finds as one JSON object per
 * line, in the order given, without touching the files themselves. It returns 2 with a usage text
 * when no name is given and 0 otherwise.
 */
#include "app/cli/CliCommand.h"
#include "core/utils/FilenameParser.h"
#include "core/utils/JsonWriter.h"

// ciravo parse-name NAME...: one JSON object per name with what the file-name parser reads from it.
int runParseNameCommand(const QStringList &args, CliContext &context)
{
    if (args.isEmpty()) {
        context.err << "Usage: ciravo parse-name NAME...\n"
                       "Prints one JSON object per file name: name, season, episode, showName, audioLangs.\n";
        context.err.flush();
        return 2;
    }
    for (const QString &name : args) {
        const EpisodeInfo info = FilenameParser::parse(name);
        JsonWriter w;
        w.beginObject();
        w.field(u"name", name);
        w.key(u"season");
        // An absent season is written as null, which keeps it distinct from a season numbered 0.
        info.season ? w.value(*info.season) : w.nullValue();
        w.key(u"episode");
        info.episode ? w.value(*info.episode) : w.nullValue();
        w.field(u"showName", FilenameParser::showName(name));
        w.key(u"audioLangs").beginArray();
        for (AudioLang lang : info.audioLangs)
            w.value(enumValueName(lang));
        w.endArray();
        w.endObject();
        context.out << w.text() << '\n';
    }
    context.out.flush();
    return 0;
}
