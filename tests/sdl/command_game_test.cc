// The interface's commands for the screen, the side and the game: modes,
// zoom and map options, messages, long commands, standing orders, saving,
// designing, tracing, and the trees of questions that quitting and
// resigning ask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "net/net.h"
#include "setup/cmdline.h"
#include "tests/sdl/command_fixture.h"
#include "tests/support/child.h"
#include "tests/support/text.h"
#include "turns/run.h"
#include "ui/ui.h"
#include "world/score.h"

namespace {

using sdl_test::CommandTest;

// Two ways in for the tests below: one feeds raw keys, the other a command by its long name. Both
// answer just the lines that this input produced, so a test can compare the whole reply and an
// extra notice or beep fails it.
class GameCommandTest : public CommandTest {
  protected:
    using texts = std::vector<std::string>;
    // Capturing starts before the typing, so output of earlier steps stays out of the answer. The
    // text may hold several keys, control characters and a closing "\r"; a question it leaves open
    // waits for the next call.
    std::vector<std::string> keys(const std::string &text)
    {
        capture();
        type(text);
        return lines(output());
    }
    // Types no count. A test that wants one with a long command sets screen->prefix itself, as
    // MapOptions does.
    std::vector<std::string> long_command(const char *text)
    {
        capture();
        line(text);
        return lines(output());
    }
};

TEST_F(GameCommandTest, CommandsThisInterfaceDoesNotHave)
{
    // These names are known to the command table: an unknown one gets "Unrecognized command name"
    // instead, as OtherRunsALongCommand shows.
    for (const char *name : {"orders", "side", "unit", "world-map", "DP", "up", "flash"})
        EXPECT_EQ(long_command(name), (texts{"To 1: Not implemented.", "Beep!"})) << name;
    EXPECT_EQ(long_command("new-map"), (texts{"To 1: Cannot have more than one SDL screen", "Beep!"}));
    // Help topics are not shown; escape does nothing.
    EXPECT_EQ(keys("?\x1b"), texts{});
    EXPECT_EQ(long_command("copying"), texts{});
    EXPECT_EQ(long_command("warranty"), texts{});
    capture();
    line("version");
    std::vector<std::string> out = lines(output());
    // An assertion rather than an expectation, because out[0] and out[1] are read next. The second
    // line is held only to its addressee; its wording is left open.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], std::string("To 1: Pelko version ") + version_string());
    EXPECT_EQ(out[1].rfind("To 1: ", 0), 0u);
}

TEST_F(GameCommandTest, ZoomAngleAndRecentring)
{
    a_vp *vp = screen->map->vp;
    // More presses than there are steps between 0 and 6, here and in the next call, so the limits
    // are reached from whatever power the view starts with and the surplus presses must change
    // nothing.
    type("}}}}}}}}");
    EXPECT_EQ(vp->power, 6);
    type("{{{{{{{{{");
    EXPECT_EQ(vp->power, 0);
    type("}");
    EXPECT_EQ(vp->power, 1);
    EXPECT_EQ(vp->isometric, 0);
    type("@");
    EXPECT_EQ(vp->isometric, 1);
    type("@");
    EXPECT_EQ(vp->isometric, 0);
    type("}}}}");
    // Zooming keeps the view on its focus: from power 2 up, where the map
    // is larger than the window, the focus stays in the middle.
    for (int power = 1; power <= 6; ++power) {
        SCOPED_TRACE(power);
        set_view_power(vp, power);
        // One step out and one back in end on the power set above: 6 goes to 5 and back to 6. The
        // loop starts at 1 because from 0 there is no step down, and the pair would end on 1.
        type("{");
        type("}");
        ASSERT_EQ(vp->power, power);
        if (power >= 2) {
            EXPECT_TRUE(in_middle(screen->map, vp->focus_x, vp->focus_y));
        }
    }
    type("{");
    // Recentred on the current unit.
    EXPECT_EQ(keys("."), (texts{"To 1: No current unit to command!", "Beep!"}));
    // The unit is another side's. Recentring only needs a current unit, while orders for this same
    // unit are refused as not ours.
    a_unit *distant = unit("distant");
    select(distant);
    type(".");
    EXPECT_EQ(vp->focus_x, distant->x);
    EXPECT_EQ(vp->focus_y, distant->y);
}

TEST_F(GameCommandTest, SurveyAndMoveModes)
{
    // The steps below depend on starting from survey mode, so a changed fixture stops the test
    // here instead of giving misleading failures later.
    ASSERT_EQ(screen->mode, CURSOR_SURVEY);
    // Cleared first so that the 1 expected after entering move mode can only come from the
    // command. Leaving move mode has to clear it again.
    screen->autoselect = 0;
    type("z");
    EXPECT_EQ(screen->mode, CURSOR_MOVE);
    EXPECT_EQ(screen->autoselect, 1);
    type("z");
    EXPECT_EQ(screen->mode, CURSOR_SURVEY);
    EXPECT_EQ(screen->autoselect, 0);
    // Any other mode beeps.
    screen->mode = 5;
    // A mode that is neither survey nor move is left as it stands, with a beep and no notice.
    EXPECT_EQ(keys("z"), (texts{"Beep!"}));
    EXPECT_EQ(screen->mode, 5);
    // A designer stays surveying, and the selection is left alone.
    dside->designer = 1;
    // The mode is still 5 from the step before. The first press brings the designer back to
    // survey; the second starts in survey, where another player would go on to move mode, and must
    // stay there.
    type("z");
    EXPECT_EQ(screen->mode, CURSOR_SURVEY);
    type("z");
    EXPECT_EQ(screen->mode, CURSOR_SURVEY);
    EXPECT_EQ(screen->autoselect, 0);
    // After the end of the game, survey mode stays.
    dside->designer = 0;
    // The designer flag was cleared just before, so only the end of the game can be what holds
    // survey mode now.
    endofgame = 1;
    type("z");
    EXPECT_EQ(screen->mode, CURSOR_SURVEY);
    EXPECT_EQ(screen->autoselect, 0);
}

TEST_F(GameCommandTest, FollowingTheAction)
{
    // The same command switches the setting on and then off, and each notice has to agree with the
    // flag it leaves behind.
    EXPECT_EQ(long_command("follow-action"), (texts{"To 1: Following the action on screen."}));
    EXPECT_EQ(screen->follow_action, 1);
    EXPECT_EQ(long_command("follow-action"), (texts{"To 1: Not following the action on screen."}));
    EXPECT_EQ(screen->follow_action, 0);
    endofgame = 1;
    EXPECT_EQ(long_command("follow-action"), (texts{"To 1: Cannot do after game is over!", "Beep!"}));
}

TEST_F(GameCommandTest, MapOptions)
{
    a_vp *vp = screen->map->vp;
    EXPECT_EQ(long_command("map contour-interval=40"), texts{});
    EXPECT_EQ(vp->contour_interval, 40);
    // Asked, the interval is told and kept.
    EXPECT_EQ(long_command("map contour-interval=?"), (texts{"To 1: Contour interval is 40."}));
    EXPECT_EQ(vp->contour_interval, 40);
    // The starting value is read rather than assumed, so the test holds whichever way the
    // meridians are set at first.
    int meridians = vp->draw_meridians;
    EXPECT_EQ(long_command("map meridians"), texts{});
    EXPECT_EQ(vp->draw_meridians, !meridians);
    int interval = vp->meridian_interval;
    // A count does two things at once: it becomes the interval, and the command still toggles the
    // drawing, which therefore returns to its first state. The check that the old interval was not
    // 30 proves that the count was what set it.
    screen->prefix = 30;
    EXPECT_EQ(long_command("map meridians"), texts{});
    EXPECT_EQ(vp->draw_meridians, meridians);
    EXPECT_EQ(vp->meridian_interval, 30);
    EXPECT_NE(interval, 30);
    // -1 stands for no count. It is put back so that the map commands that follow run without the
    // 30.
    screen->prefix = -1;
    // Turning only tells the direction.
    vp->view_direction = 2;
    EXPECT_EQ(long_command("map rotl"), (texts{std::string("To 1: Now looking ") + dirnames[2] + "."}));
    EXPECT_EQ(long_command("map rotr"), (texts{std::string("To 1: Now looking ") + dirnames[2] + "."}));
    EXPECT_EQ(vp->view_direction, 2);
    // The flag decides between a refusal and silent acceptance, so both of its values are tried.
    dside->may_set_show_all = 0;
    EXPECT_EQ(long_command("map show-all"),
              (texts{"To 1: You are not permitted to see everything!", "Beep!"}));
    dside->may_set_show_all = 1;
    EXPECT_EQ(long_command("map show-all"), texts{});
    for (const char *quiet : {"map iso", "map !anything", "map unit-colorize"})
        EXPECT_EQ(long_command(quiet), texts{}) << quiet;
    // The unknown option is written like a format string. It has to come back letter for letter,
    // which fails if the text is ever used as the format itself.
    EXPECT_EQ(long_command("map %s%n"),
              (texts{"To 1: Screen command \"%s%n\" not recognized!", "Beep!"}));
}

TEST_F(GameCommandTest, MessagesToOneSideOrToAll)
{
    // One message from key to reply: an optional count naming the side, "M", the text, and Return
    // to send it.
    struct message_case {
        const char *keys;
        texts told;
    };
    // Count 1 is the player's own side and 2 is Twos. No count means everybody, and so does 9,
    // which is beyond the three sides of this game. Empty text sends nothing but still closes the
    // question.
    const message_case cases[] = {
        {"1Mhello\r",
         {"ask_string Message to yourself:  ", "To 1: You send the message.",
          "To 1: You mumble to yourself."}},
        {"2Mhi %s\r",
         {"ask_string Message to Twos:  ", "To 1: You send the message.",
          "To 1: You send \"hi %s\" to \"Twos\"."}},
        {"Mall\r",
         {"ask_string Broadcast to all:  ", "To 1: You broadcast to everybody.",
          "To 1: You broadcast \"all\" to all."}},
        {"9Mx\r",
         {"ask_string Broadcast to all:  ", "To 1: You broadcast to everybody.",
          "To 1: You broadcast \"x\" to all."}},
        {"2M\r", {"ask_string Message to Twos:  ", "To 1: You keep your mouth shut."}},
    };
    for (const message_case &c : cases) {
        EXPECT_EQ(keys(c.keys), c.told) << c.keys;
        EXPECT_FALSE(asking());
    }
}

TEST_F(GameCommandTest, OtherRunsALongCommand)
{
    EXPECT_EQ(keys("o"), (texts{"ask_string Command: "}));
    EXPECT_EQ(keys("\r"), (texts{"To 1: No command."}));
    // Answering "?" prints nothing more, yet it ends the question. The next "o" shows this: it
    // gets a new prompt instead of being taken as a letter of the answer.
    EXPECT_EQ(keys("o?\r"), (texts{"ask_string Command: "}));
    EXPECT_EQ(keys("o"), (texts{"ask_string Command: "}));
    EXPECT_EQ(keys("follow-action\r"), (texts{"To 1: Following the action on screen."}));
    EXPECT_EQ(keys("ononsense\r"),
              (texts{"ask_string Command: ", "To 1: Unrecognized command name \"nonsense\"", "Beep!"}));
}

TEST_F(GameCommandTest, StandingOrders)
{
    EXPECT_EQ(long_command("if"), (texts{"To 1: No arguments given.", "Beep!"}));
    // The failing word is named first and the parse error follows, both under a single beep.
    EXPECT_EQ(long_command("if nothing at all"),
              (texts{"To 1: Unit type \"nothing\" not recognized", "To 1: Parse error", "Beep!"}));
    // The notice is worded from the parsed order, not echoed from the line: "move-to" comes back
    // as "Move to".
    EXPECT_EQ(long_command("if soldier at 5,5 move-to 9,5"),
              (texts{"To 1: New standing order: if soldier at 5,5 Move to 9,5"}));
    ASSERT_NE(dside->orders, nullptr);
    endofgame = 1;
    // The very line accepted above is used again, so its wording cannot be the cause of the
    // refusal.
    EXPECT_EQ(long_command("if soldier at 5,5 move-to 9,5"),
              (texts{"To 1: Cannot do after game is over!", "Beep!"}));
}

// The master of a networked game, with a joiner, parses nothing: the
// orders would stay on this copy.
TEST_F(GameCommandTest, NoStandingOrdersInANetworkedGame)
{
    // Equal ids make this program the master, and the second remote is the joiner. The three
    // globals are put back at the end of the test.
    my_rid = master_rid = 1;
    numremotes = 2;
    EXPECT_EQ(long_command("if soldier at 5,5 move-to 9,5"),
              (texts{"To 1: Not available in a networked game.", "Beep!"}));
    // The refusal must come before parsing: the order list is still empty, although the same line
    // makes an order in StandingOrders.
    EXPECT_EQ(dside->orders, nullptr);
    my_rid = master_rid = 0;
    numremotes = 0;
}

TEST_F(GameCommandTest, RefreshPlacesTheLegendsAgain)
{
    // With exactly one feature, entry 0 is the whole legend array, and it must not exist before
    // the first refresh.
    ASSERT_EQ(numfeatures, 1);
    ASSERT_EQ(ui->legends, nullptr);
    // Control-R, the refresh key.
    type("\x12");
    ASSERT_NE(ui->legends, nullptr);
    // The name goes along the feature's row.
    a_legend first = ui->legends[0];
    EXPECT_EQ(first.oy, 4);  // the fourth row from the top
    EXPECT_GT(first.dist, 0.0f);
    // Refreshing again drops the array and places every legend anew.
    ui->legends[0] = a_legend{};
    // The entry was blanked just before, so the equal values below have to come from a new
    // placement and cannot be left over from the first.
    type("\x12");
    ASSERT_NE(ui->legends, nullptr);
    EXPECT_EQ(ui->legends[0].ox, first.ox);
    EXPECT_EQ(ui->legends[0].oy, first.oy);
    EXPECT_EQ(ui->legends[0].dist, first.dist);
}

TEST_F(GameCommandTest, DesignersComeAndGo)
{
    // Both values are set to what designing must undo, so that the switch to survey mode and the
    // cleared autoselect can be seen.
    screen->autoselect = 1;
    screen->mode = CURSOR_MOVE;
    EXPECT_EQ(long_command("design"), (texts{"ask_bool_mode Do you really want to start designing? 0"}));
    type("n");
    EXPECT_EQ(dside->designer, 0);
    // The refusal above left nothing open, so the command has to ask once more before "y" counts.
    line("design");
    type("y");
    EXPECT_EQ(dside->designer, 1);
    EXPECT_EQ(screen->mode, CURSOR_SURVEY);
    EXPECT_EQ(screen->autoselect, 0);
    // Only becoming a designer is confirmed. Giving it up happens at once, and the screen stays in
    // survey mode.
    EXPECT_EQ(long_command("design"), (texts{"To 1: Ones is no longer a designer."}));
    EXPECT_EQ(dside->designer, 0);
    EXPECT_EQ(screen->mode, CURSOR_SURVEY);
}

TEST_F(GameCommandTest, TheActivityTraceIsWrittenWhenItStops)
{
    pelko_test::ProcessSettingsKept kept;
    pelko_test::TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The command toggles, so it has to start from 0 for the first "DT" to begin the trace and the
    // second to write it.
    activity_trace = 0;
    line("DT");
    EXPECT_EQ(activity_trace, 1);
    record_activity_start("probe", 7);
    record_activity_end("probe", 3);
    line("DT");
    EXPECT_EQ(activity_trace, 0);
    std::string trace = pelko_test::read_file(dir.file("pelko.trace"));
    // The start's number comes before the end's: 7 and then 3. What stands in front of the name on
    // that line is left open.
    EXPECT_NE(trace.find(" probe 7 3\n"), std::string::npos) << trace;
}

TEST_F(GameCommandTest, SavingWritesAGameThatLoadsAgain)
{
    // The caller owns the returned string, so it is copied and then freed.
    char *path = saved_game_filename();
    std::string saved = path;
    free(path);
    EXPECT_EQ(saved, home_.file("cmd-game-0.plk"));
    // Cleared so that the 1 expected after saving is the save's own doing.
    gamestatesafe = 0;
    a_unit *trooper = unit("trooper");
    select(trooper);
    // Gives the trooper a move of three cells, whose count is looked up after loading to show that
    // plans survive as well as units.
    type("3l");
    EXPECT_EQ(keys("S"), (texts{"To 1: Game was saved to \"" + saved + "\"."}));
    ASSERT_TRUE(std::filesystem::exists(saved)) << saved;
    EXPECT_EQ(gamestatesafe, 1);
    // Only living units are counted, here and after loading, so the two numbers compare like with
    // like.
    int units = 0;
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        units += alive(u) ? 1 : 0;
    // Read back on a fresh engine.
    reset_frontend();
    modtest::init_engine("");
    // From here on the units are those read from the file. The earlier pointers belong to the
    // engine that was replaced, hence the new lookup by name below.
    a_module *m = modtest::load_main_file(saved);
    ASSERT_TRUE(m->loaded);
    check_game_validity();
    int loaded = 0;
    for (a_unit *u = unitlist; u != nullptr; u = u->unitlist_next)
        loaded += alive(u) ? 1 : 0;
    EXPECT_EQ(loaded, units);
    a_unit *back = unit("trooper");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->plan, nullptr);
    ASSERT_NE(back->plan->tasks, nullptr);
    EXPECT_EQ(back->plan->tasks->args[1], 3);
    // Not after the end of the game.
    endofgame = 1;
}

// Resigning asks first, gives up to a side when there are three or more,
// and leaves the program running.
TEST_F(GameCommandTest, ResignPaths)
{
    EXPECT_EQ(long_command("resign"), (texts{"ask_bool_mode Are you sure you want to resign now? 0"}));
    // Return alone takes the default, shown as 0 at the end of the prompt, which means no.
    EXPECT_EQ(keys("\r"), texts{});
    EXPECT_EQ(dside->ingame, 1);
    line("resign");
    EXPECT_EQ(keys("y"), (texts{"ask_side To whom do you wish to surrender? nobody"}));
    // Six backspaces remove the six letters of the proposed "nobody".
    type("\b\b\b\b\b\b");
    // An invalid number does not close the question. The 9 stays in the answer, which is why one
    // backspace comes before the 2.
    EXPECT_EQ(keys("9\r"), (texts{"Beep!", "To 1: \"9\" is not a valid side number"}));
    EXPECT_TRUE(asking());
    type("\b2");
    capture();
    type("\r");
    std::string out = output();
    EXPECT_FALSE(asking());
    EXPECT_EQ(dside->ingame, 0);
    // The units go to the side given up to.
    EXPECT_EQ(unit("trooper")->side, side_n(2));
    EXPECT_EQ(long_command("resign"), (texts{"To 1: You are already out of the game.", "Beep!"}));
    endofgame = 1;
    EXPECT_EQ(long_command("resign"), (texts{"To 1: Game is already over.", "Beep!"}));
}

TEST_F(GameCommandTest, WithTwoSidesResigningGivesUpToNobody)
{
    // With a single opponent the question of whom to surrender to is left out, so "y" alone
    // completes the resignation. Only the count is lowered; the third side stays in the list, and
    // the count is restored below.
    numsides = 2;
    line("resign");
    capture();
    type("y");
    output();
    EXPECT_FALSE(asking());
    EXPECT_EQ(dside->ingame, 0);
    numsides = 3;
}

// Each way through the quit command's questions, in a child of its own:
// the questions it asked and how the program ended (7: still running after
// the keys).
TEST_F(GameCommandTest, TheQuitTree)
{
    // Static, so that the setups below can take its address without capturing anything.
    static a_ui other_display{1};
    // One path through the questions. The setup runs inside the child, so its changes to globals
    // are gone before the next case; the keys are then typed in one go.
    struct quit_case {
        const char *name;
        std::function<void()> setup;
        const char *keys;
        texts asked;
        int status;
        texts said = {};  // notices but the report of a save, and beeps
    };
    // Marks every side but the player's own as willing to draw, which lets the player quit after a
    // single confirmation.
    auto others_willing = [] {
        for (a_side *side = sidelist; side != nullptr; side = side->next)
            if (side != dside)
                side->willingtodraw = 1;
    };
    const char *really = "ask_bool_mode Do you really want to quit? 0";
    const char *save_first = "ask_bool_mode Do you want to save the game before quitting? 0";
    const char *give_up = "ask_bool_mode You cannot quit without resigning; give up now? 0";
    const char *surrender = "ask_side To whom do you wish to surrender? nobody";
    const char *leave = "ask_bool_mode Do you want to leave this game? 0";
    // Read each row as state, keys, questions, status. In "given up to nobody", "n" declines the
    // save, "y" agrees to give up and Return accepts "nobody", so the child ends with 0. With two
    // sides the last question is missing and "Qny" is enough. Return on its own means no, so a
    // designer keeps running and the status is 7.
    const quit_case cases[] = {
        {"before play", [] { beforestart = 1; }, "Q", {}, 0},
        {"after the end", [] { endofgame = 1; }, "Q", {}, 0},
        {"just saved, yes", [] { gamestatesafe = 1; }, "Qy", {really}, 0},
        {"just saved, no", [] { gamestatesafe = 1; }, "Qn", {really}, 7},
        {"others willing", others_willing, "QY", {really}, 0},
        {"a designer", [] { dside->designer = 1; ++numdesigners; }, "Q\r", {really}, 7},
        // A client hears of the first pass only once nobody designs.
        {"a designer before play", [] { beforestart = 1; dside->designer = 1; ++numdesigners; },
         "Q\r", {really}, 7},
        {"scorekeepers, saved first", [] { numscorekeepers = 1; }, "Qy", {save_first}, 0},
        {"scorekeepers, given up to nobody", [] { numscorekeepers = 1; }, "Qny\r",
         {save_first, give_up, surrender}, 0},
        {"scorekeepers, given up, two sides", [] { numscorekeepers = 1; numsides = 2; }, "Qny",
         {save_first, give_up}, 0},
        {"scorekeepers, kept playing", [] { numscorekeepers = 1; }, "Qnn", {save_first, give_up}, 7},
        {"no scorekeepers, left", [] {}, "Qy", {leave}, 0},
        {"no scorekeepers, stayed", [] {}, "Qn", {leave}, 7},
        {"a designer elsewhere", [] { numscorekeepers = 1; numdesigners = 1; }, "Qy", {leave}, 0},
        {"a designer elsewhere before play", [] { beforestart = 1; numdesigners = 1; }, "Qn", {leave}, 7},
        {"out, the only display", [] { dside->ingame = 0; }, "Q", {}, 0},
        {"out, others willing",
         [&] { dside->ingame = 0; side_n(2)->ui = &other_display; others_willing(); }, "Q", {}, 0},
        // The game goes on for the others, and the player is told why the
        // program does not end.
        {"out, another display", [] { dside->ingame = 0; side_n(2)->ui = &other_display; }, "Q",
         {}, 7,
         {"To 1: Your side is out of the game, which goes on: you can quit once the others are "
          "willing to quit.",
          "Beep!"}},
    };
    for (const quit_case &c : cases) {
        pelko_test::ChildRun run = pelko_test::run_in_child([&] {
            // The program's end is caught, so that the child leaves at once.
            throw_command_line_exits(true);
            // Stays 7 unless typing the keys ends the program, in which case the exception carries
            // the real status.
            int status = 7;
            try {
                c.setup();
                type(c.keys);
            } catch (const command_line_exit &end) {
                status = end.status;
            }
            // _exit does not flush stdio, so without this the questions still in the buffer would
            // never reach the parent.
            fflush(stdout);
            _exit(status);
        });
        texts asked, said;
        // Questions and notices are compared separately, each in the order printed. The report of
        // a save is dropped, and lines of any other kind are ignored, though a failure prints
        // them.
        for (const std::string &l : lines(run.out)) {
            if (l.rfind("ask_", 0) == 0)
                asked.push_back(l);
            else if ((l.rfind("To 1: ", 0) == 0 && l.rfind("To 1: Game was saved to ", 0) != 0)
                     || l == "Beep!")
                said.push_back(l);
        }
        EXPECT_EQ(asked, c.asked) << c.name << "\n" << run.out;
        EXPECT_EQ(said, c.said) << c.name << "\n" << run.out;
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out << run.err;
    }
}

// The view is written as "view.ps" where the game runs, and the
// PostScript interpreter reads it to the end.
TEST_F(GameCommandTest, PrintWritesTheViewAsPostScript)
{
    pelko_test::TempDir dir;
    // The command writes to the current directory, so the test moves to one of its own first.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(long_command("print"), texts{});
    std::string ps = pelko_test::read_file(dir.file("view.ps"));
    ASSERT_EQ(ps.rfind("%!PS", 0), 0u) << ps.substr(0, 80);
    if (std::system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (gs) is not installed; the document is not checked";
    // With these options the interpreter neither pauses between pages nor waits for input at the
    // end. Its messages go to a log that is shown if it reports an error.
    std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -q '" + dir.file("view.ps") +
                      "' >'" + dir.file("gs.log") + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << pelko_test::read_file(dir.file("gs.log"));
}

}  // namespace
