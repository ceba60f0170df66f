// Sides and what hangs off them: the side record and the list of sides,
// side numbers and masks, default colours, control, trust and seeing, the
// designer mode, messages between sides and revealing; the players, the
// doctrines and the standing orders with their typed commands.
//
// The side record's fields are in the order in which the side forms and the
// saved game know them.  Arrays per side have sides-max + 1 entries, indexed
// by side number; arrays per type have one entry per type of that kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct a_obj;
struct a_unit;
struct a_unit_view;
struct a_unitvector;
struct a_task;
struct a_ui;
struct a_ai;
struct a_player;
struct a_doctrine;
struct a_standing_order;

// Most sides besides the independents; side numbers run 0..MAXSIDES.
constexpr int MAXSIDES = 15;

// Set when another program shows the side's display; rid names it.
struct a_remote_ui {
    int32_t rid;
};

// Set when the side's machine player runs in another program.
struct a_remote_ai {
    int32_t rid;
};

struct a_side {
    int32_t id;
    a_obj *symbol;
    const char *name;
    const char *long_name;
    const char *short_name;
    const char *noun;
    const char *plural_noun;
    const char *adjective;
    const char *color;
    const char *default_color;
    const char *emblem_name;
    const char **unit_namers;
    a_obj *feature_namers;
    int16_t names_locked;
    const char *sideclass;
    a_unit *self_unit;
    int32_t self_unit_id;
    a_side *controlled_by;
    int16_t controlled_by_id;
    int16_t *trusts;
    int16_t *trades;
    int16_t *start_with;
    int16_t *next_numbers;
    int16_t *tech;
    int16_t *init_tech;
    int16_t *action_priorities;
    int16_t *already_seen;
    int16_t *already_seen_independent;
    a_doctrine *default_doctrine;
    a_doctrine **doctrines;
    int16_t doctrines_locked;
    a_standing_order *orders;
    a_standing_order *last_order;
    a_obj *units;
    int16_t ai_may_resign;
    int16_t *advances_done;
    int16_t current_advance;
    int16_t autoresearch;
    int32_t *treasury;
    int16_t *c_rates;
    uint8_t *terrain_view;
    uint8_t **aux_terrain_view;
    int16_t *terrain_view_dates;
    int16_t **aux_terrain_view_dates;
    a_unit_view **unit_views;
    int16_t **material_view;
    int16_t **material_view_dates;
    int16_t *temperature_view;
    int16_t *temperature_view_dates;
    int16_t *cloud_view;
    int16_t *cloud_bottom_view;
    int16_t *cloud_height_view;
    int16_t *cloud_view_dates;
    int16_t *wind_view;
    int16_t *wind_view_dates;
    int16_t ingame;
    int16_t everingame;
    int16_t priority;
    int16_t status;
    int16_t *scores;
    a_obj *raw_scores;
    int16_t willingtodraw;
    int16_t autofinish;
    int16_t finishedturn;
    int16_t turn_time_used;
    int32_t total_time_used;   // seconds; wider than the other counters
    int16_t timeouts;
    int16_t timeouts_used;
    int16_t last_unit_index;
    a_unit *last_unit;
    int16_t last_unit_id;      // low 16 bits of the unit's id
    int16_t advantage;
    int16_t advantage_min;
    int16_t advantage_max;
    int16_t init_center_x;
    int16_t init_center_y;
    a_obj *instructions;
    int32_t last_notice_turn;  // the turn of the last date line sent
    int16_t *gain_counts;      // type * 4 + gain reason
    int16_t *loss_counts;      // type * 7 + loss reason
    int32_t **attack_stats;    // per attacker type: null or per defender type
    int32_t **hit_stats;
    a_player *player;
    int16_t player_id;
    a_ui *ui;
    a_obj *ui_data;
    int16_t aitype;
    a_ai *ai;
    a_obj *ai_data;
    a_remote_ui *remote_ui;
    a_remote_ai *remote_ai;
    int16_t startx;
    int16_t starty;
    int16_t country_radius;
    int16_t willingtosave;
    int16_t see_all;
    int16_t show_all;
    int16_t may_set_show_all;
    int16_t unit_views_read;
    int16_t designer;
    int16_t *type_allowed;
    int16_t *canbuild;
    int16_t *candevelop;
    int16_t *cancarry;
    int16_t *canresearch;
    a_unit *unithead;
    a_unitvector *actionvector;
    int16_t numwaiting;
    int16_t *coverage;
    int16_t *unit_counts;
    int64_t turn_start_time;
    int32_t point_value;
    int32_t point_value_valid;
    int32_t prefixarg;
    a_side *next;
};

// One row of the side-to-player assignment made by the setup step.
struct Assign {
    a_side *side;
    a_player *player;
    int16_t locked;
};

// All sides in number order, the independents first.
extern a_side *sidelist;
extern a_side *lastside;
// The independents' side, never removed.
extern a_side *indepside;
// Sides besides the independents; all sides; the number of the next side.
extern int numsides;
extern int numtotsides;
extern int nextsideid;

extern Assign assignments[MAXSIDES + 1];

// The default colour names by entry (entry 0 for the independents) and the
// in-use flag of each entry.
constexpr int NUMDEFAULTCOLORS = 16;
extern const char *const default_colornames[NUMDEFAULTCOLORS];
extern int16_t default_color_used[NUMDEFAULTCOLORS];

// Sides that are designers now; set once any side became one.
extern int numdesigners;
extern int compromised;

// Per unit type, the largest control range of any type over it, -1 when
// none; null until first needed.
extern int16_t *max_control_ranges;

// The side and unit a search callback works for.
extern a_side *tmpside;
extern a_unit *tmpunit;

// Set once the game is over.
extern int endofgame;

// Side masks: bit n stands for side number n; -1 for all sides.
constexpr int32_t ALLSIDES = -1;
inline int32_t side_bit(int n) { return (n >= 0 && n <= MAXSIDES) ? (int32_t)1 << n : 0; }

// Making and finding sides.
void init_sides();

// The side is played through a display, on this copy or another.
inline bool side_has_display(const a_side *side)
{
    return side != nullptr && (side->ui != nullptr || side->remote_ui != nullptr);
}
// The side is played by a machine player, on this copy or another.
inline bool side_has_ai(const a_side *side)
{
    return side != nullptr && (side->ai != nullptr || side->remote_ai != nullptr);
}
// The side may build (or develop) the type now: every type when it keeps no
// such vector, and no side at all allows everything.
inline bool side_may_build(const a_side *side, int t)
{
    return side == nullptr || side->canbuild == nullptr || side->canbuild[t] != 0;
}
inline bool side_may_develop(const a_side *side, int t)
{
    return side == nullptr || side->candevelop == nullptr || side->candevelop[t] != 0;
}
// The doctrine the side holds for the type (its default one when it holds
// none for the type), or null without a side or doctrines.
inline const a_doctrine *doctrine_for(const a_side *side, int u)
{
    if (side == nullptr)
        return nullptr;
    if (side->doctrines != nullptr && side->doctrines[u] != nullptr)
        return side->doctrines[u];
    return side->default_doctrine;
}
// The most sides the game may hold: "sides-max", never more than the
// per-side arrays have room for.
int side_limit();
a_side *create_side();
// Gives back the side record and everything made for it that the side
// alone holds (its arrays, its standing orders).
void free_side_record(a_side *side);
void init_side_unithead(a_side *side);
bool side_has_units(a_side *side);
void init_doctrine(a_side *side);
void init_self_unit(a_side *side);
void calc_start_xy(a_side *side);
int side_number(a_side *side);
a_side *side_n(int n);
a_side *find_side_by_name(const char *text);
a_side *parse_side_spec(const char *text);
void return_default_colorname(a_side *side);

// Control, trust and seeing.
bool side_controls_side(a_side *side, a_side *side2);
bool side_controls_unit(a_side *side, a_unit *unit);
bool side_sees_unit(a_side *side, a_unit *unit);
bool side_sees_image(a_side *side, a_unit *unit);
bool occupants_visible(a_side *side, a_unit *unit);
int trusted_side(a_side *side1, a_side *side2);
void set_trust(a_side *side, a_side *side2, int val);
void set_controlled_by(a_side *side, a_side *side2, int flag);
bool enemy_side(a_side *side1, a_side *side2);
bool allied_side(a_side *side1, a_side *side2);

// Sums over the side's units.
int side_initacp(a_side *side);
int side_acp(a_side *side);
int side_acp_reserved(a_side *side);
bool using_tech_levels();

void remove_side_from_game(a_side *side);
void update_side_display_all_sides(a_side *side, int rightnow);

// Setters of the command layer.  The texts are copied.
void set_side_name(a_side *side, a_side *side2, const char *newname);
void set_side_longname(a_side *side, a_side *side2, const char *newname);
void set_side_shortname(a_side *side, a_side *side2, const char *newname);
void set_side_noun(a_side *side, a_side *side2, const char *newname);
void set_side_pluralnoun(a_side *side, a_side *side2, const char *newname);
void set_side_adjective(a_side *side, a_side *side2, const char *newname);
void set_side_emblemname(a_side *side, a_side *side2, const char *newname);
void set_side_colorscheme(a_side *side, a_side *side2, const char *newname);
void set_autofinish(a_side *side, int value);
void set_autoresearch(a_side *side, int value);
void set_side_research(a_side *side, int a);
void set_side_startx(a_side *side, int x);
void set_side_starty(a_side *side, int y);
void set_willing_to_save(a_side *side, int flag);
void set_willing_to_draw(a_side *side, int flag);
void set_side_self_unit(a_side *side, a_unit *unit);

void become_designer(a_side *side);
void become_nondesigner(a_side *side);
// Tells every side of each designer, as becoming one does: at launch, for
// the sides made designers before any display was up to hear it.
void tell_designers();

// Messages between sides; mask is a side mask.
void send_message(a_side *side, int32_t mask, const char *text);
void receive_message(a_side *side, a_side *sender, const char *text);
// Shows the receiver what the sender knows: the terrain and the cells of the
// sender's units of the flagged types (all types for null).
void reveal_side(a_side *sender, a_side *receiver, const int16_t *types);

// The typed doctrine command.
void set_doctrine(a_side *side, const char *text);

// Players.
struct a_player {
    int16_t id;
    const char *name;
    const char *config_name;
    const char *display_name;
    const char *ai_type_name;
    int16_t initial_advantage;
    const char *password;
    int32_t rid;
    a_side *side;
    a_player *next;
};

extern a_player *playerlist;
extern a_player *last_player;
extern int numplayers;
extern int nextplayerid;

// Doctrines: per-type behaviour thresholds.
struct a_doctrine {
    int16_t id;
    const char *name;
    int16_t resupply_percent;
    int16_t rearm_percent;
    int16_t repair_percent;
    int16_t repair_complete_percent;
    int16_t *construction_run;
    int16_t locked;
    a_doctrine *next;
};

extern a_doctrine *doctrine_list;
extern a_doctrine *last_doctrine;
extern int next_doctrine_id;

// Condition types of a standing order.
enum {
    ORDER_COND_AT = 1,
    ORDER_COND_IN = 2,
    ORDER_COND_WITHIN = 3,
};

// A conditional task for the units of a side.
struct a_standing_order {
    char *types;               // one byte per unit type
    int32_t condtype;
    int32_t a1;
    int32_t a2;
    int32_t a3;
    a_task *task;              // null in a request: cancel
    a_standing_order *next;
};

// Designations in a shared buffer that the next call overwrites.
const char *side_desig(a_side *side);
const char *player_desig(a_player *player);

// Players and doctrines are found through indexes that follow their lists;
// set_player_id and set_doctrine_name are the ways to change what they are
// found by, and forget_players_and_doctrines follows the lists emptied.
a_player *add_player();
a_player *find_player(int id);
void set_player_id(a_player *player, int id);
// Whether a player may be given the id from outside (a saved game, another
// copy): ids are 16 bits wide, and the player added next after it takes
// the id above it, which must be one too.
bool player_id_fits(int64_t id);
// Takes the player out of the list and its index; the record stays.
void unlink_player(a_player *player);
void set_doctrine_name(a_doctrine *doctrine, const char *name);
void forget_players_and_doctrines();
void canonicalize_player(a_player *player);
int actual_advantage(a_side *side);

a_doctrine *new_doctrine(int id);
a_doctrine *find_doctrine_by_name(const char *name);
a_doctrine *find_doctrine(int id);

a_standing_order *new_standing_order();
// The side takes the order; a request to cancel (no task) is given back
// here, with the order it cancels.
void add_standing_order(a_side *side, a_standing_order *order, int at_end);
void free_standing_order(a_standing_order *order);
// Gives back every order of the side.
void free_standing_orders(a_side *side);
bool order_conds_match(const a_standing_order *a, const a_standing_order *b);
// The standing-order command: 0 done, -1 bad unit types, -2 bad condition,
// -3 bad task.
int parse_standing_order(a_side *side, const char *text);
const char *parse_unit_types(a_side *side, const char *text, char *types);
const char *parse_order_cond(a_side *side, const char *text, a_standing_order *order);
// Describes the order into buf of size bytes (cut to fit); answers buf.
char *standing_order_desc(a_standing_order *order, char *buf, size_t size);

// Splits the next word off text into word: blanks skipped, a word in double
// quotes runs to the next quote.  Answers the text just after the word.
const char *get_next_arg(const char *text, std::string &word);

// A decimal number read as the typed commands read it (leading blanks, a
// sign, digits up to the first other character), saturated at the limits of
// int32_t instead of overflowing; 0 for null.
int32_t parse_decimal(const char *text);

// No side, player or doctrine, as at process start.  reset_side gives back
// the players' and doctrines' part through reset_players.
void reset_side();
void reset_players();
// Gives back every side record, player and doctrine and empties their lists.
void free_sides_and_players();
void free_players_and_doctrines();
