/*
 * Lists, reads and changes the entries of a saved game from the command line, without playing the
 * game. The two adders bind the options to a shared argument object that parsing fills, and the
 * function each returns passes it to RunPrefs or RunDev. These open the data folder, work through
 * CPlayerPrefs::Current(), and finish a change to the entries with SaveOrReport. Exit code 2 means
 * a wrong argument to prefs, and 1 a request that was refused or failed.
 */
#include "app/prefs_command.h"

#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "platform/game_run.h"
#include "platform/sqlite_prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/common_const.h"
#include "progress/level_controller.h"
#include "progress/pref_keys.h"
#include "progress/prefs_view.h"
#include "progress/save_folder.h"
#include "services/c_utils_web.h"
#include "services/cached_documents.h"
#include "services/service_settings.h"

namespace orbrail {
namespace {

// Both callers create their CPlayerPrefs before this call and go on through
// CPlayerPrefs::Current() after it. On false the reason is already on `err`, so they just return
// 1.
bool OpenFolder(const std::filesystem::path& dataDir, std::ostream& err, bool readOnly = false) {
    const SaveFolder folder = SaveFolder::Open(dataDir, readOnly);
    if (!folder) err << "orbrail: " << folder.error << "\n";
    return static_cast<bool>(folder);
}

// The last step of each action that changes entries; callers turn false into exit code 1.
bool SaveOrReport(std::ostream& err) {
    if (CPlayerPrefs::Current().Save()) return true;
    err << "orbrail: the saved game could not be written; it is unchanged\n";
    return false;
}

}  // namespace

int RunPrefs(const PrefsArgs& args, const std::filesystem::path& dataDir, std::ostream& out,
             std::ostream& err) {
    // Stays empty without --type, which leaves the choice of type to PrefsView::Write.
    std::optional<PrefsView::WriteType> type;
    if (!args.type.empty()) {
        type = PrefsView::ParseWriteType(args.type);
        // The command line already limits --type to these names, so this catches direct callers of
        // RunPrefs. It comes before the folder is touched.
        if (!type) {
            err << "orbrail prefs: --type must be int, bool, string, float or double\n";
            return 2;
        }
    }
    // Handled before OpenFolder: a saved game too damaged to open would otherwise end the command
    // there and could not be moved out of the way.
    if (args.action == "move-aside") {
        std::string error;
        const auto aside = SaveFolder::MoveAside(dataDir, error);
        if (!aside) {
            err << "orbrail prefs: " << error << "\n";
            return 1;
        }
        out << "moved the saved game to " << aside->string() << "; the next run starts a new one\n";
        return 0;
    }
    // Reading commands change nothing on disk, read a store they could not write, and read
    // a folder a running game holds.
    const bool reading =
        args.action == "list" || args.action == "get" || args.action == "documents";
    // Not named again below, but it must stay in scope until the action is done, since the store
    // closes with it.
    CPlayerPrefs prefs;  // the command's, on the folder's store (closed with it)
    if (!OpenFolder(dataDir, err, reading)) return 1;
    // Set before the first entry is read or written, as in RunDev, so that both commands treat
    // entries in the same form.
    CPlayerPrefs::Current().useRijndael(true);

    if (args.action == "list") {
        for (const PrefsView::Shown& shown : PrefsView::List()) {
            out << shown.key << "\t" << shown.form << "\t" << PrefsView::Escape(shown.value)
                << "\n";
        }
        return 0;
    }
    if (args.action == "documents") {
        // The command's run: its settings name the folder the documents are cached in.
        GameRun run;
        // Makes `run` the current one, so it has to come before ServiceSettings::Current() below.
        // Declared after `run`, it also ends before it.
        GameRun::Scope inRun(run);
        ServiceSettings::Current().dataDir = dataDir;
        const auto documents = ListCachedDocuments();
        // An empty cache is an answer and not an error, so the exit code is still 0.
        if (documents.empty()) out << "no cached documents\n";
        for (const CachedDocument& document : documents) {
            out << "== " << document.key << "\n";
            // A document that is not used still has its text printed after this note.
            if (!document.error.empty()) out << "(not used: " << document.error << ")\n";
            out << CUtils::Printable(document.text, true) << "\n";
            for (const auto& [url, cached] : document.pictures)
                out << "picture " << CUtils::Printable(url) << ": "
                    << (cached ? "cached" : "not cached") << "\n";
        }
        return 0;
    }
    if (args.action == "get") {
        // A missing key and an unreadable entry both give 1 and print only on `err`, so a script
        // that captures the output gets nothing instead of a wrong value.
        const auto shown = PrefsView::Show(args.key);
        if (!shown) {
            err << "orbrail prefs: \"" << args.key << "\" is not set\n";
            return 1;
        }
        // For an unreadable entry, `value` holds words that complete this message and not the
        // entry's value.
        if (!shown->readable) {
            err << "orbrail prefs: \"" << args.key << "\" (" << shown->form << ") is "
                << shown->value << "\n";
            return 1;
        }
        // Printed as it is, without the PrefsView::Escape that "list" applies.
        out << shown->value << "\n";
        return 0;
    }
    if (args.action == "set") {
        // Write returns an error text, empty on success. A refused value returns before the save.
        if (const std::string error = PrefsView::Write(args.key, args.value, type);
            !error.empty()) {
            err << "orbrail prefs: " << error << "\n";
            return 1;
        }
        return SaveOrReport(err) ? 0 : 1;
    }
    if (args.action == "delete") {
        // The entry is already absent, as asked, so this gives a message but exit code 0, and
        // nothing is saved.
        if (!CPlayerPrefs::Current().HasKey(args.key)) {
            err << "orbrail prefs: \"" << args.key << "\" was not set\n";
            return 0;
        }
        CPlayerPrefs::Current().DeleteKey(args.key);
        return SaveOrReport(err) ? 0 : 1;
    }
    if (args.action == "clear") {
        CPlayerPrefs::Current().DeleteAll();
        return SaveOrReport(err) ? 0 : 1;
    }
    // The subcommands set only actions handled above, so this answers direct callers. By now the
    // folder has been opened for writing, as an unknown action does not count as reading.
    err << "orbrail prefs: unknown action \"" << args.action << "\"\n";
    return 2;
}

// Applies the shortcuts in a fixed order, whatever their order on the command line, and saves once
// at the end.
int RunDev(const DevArgs& args, const std::filesystem::path& dataDir, std::ostream& out,
           std::ostream& err) {
    // Without a shortcut the folder is not even opened. The test is whether a value was given, so
    // --set-ruby 0 still counts as a request.
    if (!args.clearAllPrefs && !args.setRuby && !args.unlockLevel) return 0;
    // Refused before anything is touched: the map has levels 1..TOTAL_LEVELS, and level 1 is
    // always unlocked.
    if (args.unlockLevel &&
        (*args.unlockLevel < 1 || *args.unlockLevel > CommonConst::TOTAL_LEVELS)) {
        err << "orbrail dev: --unlock-level " << *args.unlockLevel << " is outside 1.."
            << CommonConst::TOTAL_LEVELS << " (the game's levels); nothing was changed\n";
        return 1;
    }
    CPlayerPrefs prefs;  // the command's, on the folder's store (closed with it)
    if (!OpenFolder(dataDir, err)) return 1;
    CPlayerPrefs::Current().useRijndael(true);
    // Goes first, or it would wipe what the other two write: with --set-ruby 50 as well, the
    // balance ends at 50.
    if (args.clearAllPrefs) {
        CPlayerPrefs::Current().DeleteAll();
        out << "cleared every saved entry\n";
    }
    if (args.setRuby) {
        CPlayerPrefs::Current().SetInt(PrefKeys::CURRENCY, *args.setRuby);
        out << "rubies: " << *args.setRuby << "\n";
    }
    if (args.unlockLevel) {
        LevelController::SetUnlockLevel(*args.unlockLevel);
        out << "unlocked level: " << *args.unlockLevel << "\n";
    }
    // One save covers all the shortcuts. The exit code, not the lines printed above, tells whether
    // the changes were kept.
    return SaveOrReport(err) ? 0 : 1;
}

Command AddPrefsCommand(CLI::App& app, const GlobalOptions& options) {
    // Shared by the callbacks, the bound options and the returned function, which runs after this
    // function has ended.
    auto args = std::make_shared<PrefsArgs>();
    CLI::App* prefs = app.add_subcommand("prefs", "Show or change the saved game (deciphered)");
    // Exactly one action must be given, so `action` is set once.
    prefs->require_subcommand(1);
    // The callbacks run during parsing and only note the action; the work waits for the returned
    // function.
    prefs->add_subcommand("list", "List every saved entry: key, form, value")->callback([args] {
        args->action = "list";
    });
    prefs->add_subcommand("documents", "Show the cached configuration and promotion documents")
        ->callback([args] { args->action = "documents"; });
    CLI::App* get = prefs->add_subcommand("get", "Print the value of one entry");
    // "get", "set" and "delete" bind KEY to the same field, which is fine because just one of them
    // is parsed.
    get->add_option("KEY", args->key, "Entry key")->required();
    get->callback([args] { args->action = "get"; });
    CLI::App* set = prefs->add_subcommand("set", "Write one entry in the form the game reads");
    set->add_option("KEY", args->key, "Entry key")->required();
    set->add_option("VALUE", args->value, "New value")->required();
    // A name outside this list is refused during parsing, before RunPrefs is called.
    set->add_option("--type", args->type, "Value type (default: the type the game uses for KEY)")
        ->check(CLI::IsMember({"int", "bool", "string", "float", "double"}));
    set->callback([args] { args->action = "set"; });
    CLI::App* del = prefs->add_subcommand("delete", "Delete one entry");
    del->add_option("KEY", args->key, "Entry key")->required();
    del->callback([args] { args->action = "delete"; });
    prefs->add_subcommand("clear", "Delete every entry")->callback([args] {
        args->action = "clear";
    });
    prefs
        ->add_subcommand("move-aside",
                         "Rename the saved game (a damaged one, say) so that a new one starts")
        ->callback([args] { args->action = "move-aside"; });
    // With an empty filter this returns all defined subcommands, not just parsed ones, so it must
    // follow the last add_subcommand. Fallthrough passes options that an action does not know up
    // to its parent, so global ones such as --data-dir also work after "prefs list".
    for (CLI::App* sub : prefs->get_subcommands({}))
        sub->fallthrough();
    // `options` is held by reference, so dataDir is read when the command runs, after parsing. The
    // object must outlive the command.
    return {prefs,
            [args, &options] { return RunPrefs(*args, options.dataDir, std::cout, std::cerr); },
            false};
}

Command AddDevCommand(CLI::App& app, const GlobalOptions& options) {
    auto args = std::make_shared<DevArgs>();
    CLI::App* dev = app.add_subcommand("dev", "Developer shortcuts on the saved game");
    // The value stays unset when the option is absent, which is how RunDev tells "not asked" from
    // a balance of 0.
    dev->add_option("--set-ruby", args->setRuby, "Set the ruby balance");
    dev->add_option(
        "--unlock-level", args->unlockLevel,
        "Set the highest unlocked level (1.." + std::to_string(CommonConst::TOTAL_LEVELS) + ")");
    dev->add_flag("--clear-all-prefs", args->clearAllPrefs,
                  "Delete every saved entry (done before the other two)");
    return {dev, [args, &options] { return RunDev(*args, options.dataDir, std::cout, std::cerr); },
            false};
}

}  // namespace orbrail
