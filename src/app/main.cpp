#include "app/campaign_command.h"
#include "app/cli.h"
#include "app/headless_runner.h"
#include "app/layout_command.h"
#include "app/prefs_command.h"
#include "app/validate_command.h"
#include "app/window_command.h"

// Each subcommand is one adder from its own file in src/app.
int main(int argc, char** argv) {
    return orbrail::RunCli(
        argc, argv,
        {orbrail::AddPrefsCommand, orbrail::AddDevCommand, orbrail::AddValidateCommand,
         orbrail::AddCampaignCommand, orbrail::AddLayoutCheckCommand, orbrail::AddWindowCommand});
}
