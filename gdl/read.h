// Keywords of the game-definition language, reader diagnostics, the small
// lookups and value-list readers shared by the form readers, and the
// top-level form interpreter that dispatches every form of a module.
#pragma once

#include <cstddef>
#include <cstdint>

struct a_obj;
struct a_module;
struct a_variant;

// One row of the keyword table; a row's code is its position.
struct a_key {
    const char *name;
    int16_t code;
};

// Number of keywords; the table has one more row, whose name is null.
constexpr int NUMKEYWORDS = 317;

extern const a_key keywordtable[NUMKEYWORDS + 1];

// Keyword codes, named after the keyword text.
enum keyword_code_value : int16_t {
    K_HASH = 0,
    K_NE = 1,
    K_LT = 2,
    K_LE = 3,
    K_EQ = 4,
    K_GT = 5,
    K_GE = 6,
    K_AT = 7,
    K_A = 8,
    K_A_STAR = 9,
    K_ACP = 10,
    K_ACP0 = 11,
    K_ACTION_PRIORITIES = 12,
    K_ACTIVE = 13,
    K_ACTUAL = 14,
    K_ADD = 15,
    K_ADJECTIVE = 16,
    K_ADVANCE_TYPE = 17,
    K_ADVANCES_DONE = 18,
    K_ADVANTAGE = 19,
    K_ADVANTAGE_MAX = 20,
    K_ADVANTAGE_MIN = 21,
    K_AFTER_ACTION = 22,
    K_AFTER_EVENT = 23,
    K_AFTER_TURN = 24,
    K_AGREEMENT = 25,
    K_AI_CONTROL = 26,
    K_AI_DATA = 27,
    K_AI_TYPE_NAME = 28,
    K_ALL = 29,
    K_ALREADY_SEEN = 30,
    K_ALREADY_SEEN_INDEPENDENT = 31,
    K_ALWAYS = 32,
    K_AM = 33,
    K_AND = 34,
    K_APPEAR = 35,
    K_APPEND = 36,
    K_APPLIES_TO = 37,
    K_AREA = 38,
    K_ASLEEP = 39,
    K_ATTACK_STATS = 40,
    K_AUX_TERRAIN = 41,
    K_AUX_TERRAIN_VIEW = 42,
    K_AUX_TERRAIN_VIEW_DATES = 43,
    K_AXIAL_TILT = 44,
    K_BASE_GAME = 45,
    K_BASE_MODULE = 46,
    K_BEFORE_TURN = 47,
    K_BLURB = 48,
    K_BORDER = 49,
    K_BY_BITS = 50,
    K_BY_CHAR = 51,
    K_BY_NAME = 52,
    K_CAPITALIZE = 53,
    K_CELL = 54,
    K_CELL_WIDTH = 55,
    K_CIRCUMFERENCE = 56,
    K_CLASS = 57,
    K_CLOUD_BOTTOM_VIEW = 58,
    K_CLOUD_BOTTOMS = 59,
    K_CLOUD_HEIGHT_VIEW = 60,
    K_CLOUD_HEIGHTS = 61,
    K_CLOUD_VIEW = 62,
    K_CLOUD_VIEW_DATES = 63,
    K_CLOUDS = 64,
    K_COATING = 65,
    K_COLOR = 66,
    K_COND = 67,
    K_CONFIG_NAME = 68,
    K_CONNECTION = 69,
    K_CONSTANT = 70,
    K_CONSTRUCTION_RUN = 71,
    K_CONTROL_SIDES = 72,
    K_CONTROLLED_BY = 73,
    K_CP = 74,
    K_CREATION_ID = 75,
    K_CURRENT_ADVANCE = 76,
    K_CXP = 77,
    K_DAY_LENGTH = 78,
    K_DAYLIGHT_FRACTION = 79,
    K_DEFAULT_BASE_MODULE = 80,
    K_DEFAULT_DOCTRINE = 81,
    K_DEFINE = 82,
    K_DELAYED = 83,
    K_DESIGN_NOTES = 84,
    K_DISAPPEAR = 85,
    K_DISPLAY_NAME = 86,
    K_DO = 87,
    K_DOCTRINE = 88,
    K_DOCTRINES = 89,
    K_DOCTRINES_LOCKED = 90,
    K_DRAFTERS = 91,
    K_DRAW = 92,
    K_ECONOMY = 93,
    K_ELEVATIONS = 94,
    K_ELSE = 95,
    K_EMBED = 96,
    K_EMBED_AT = 97,
    K_EMBED_SIZE = 98,
    K_EMBLEM_NAME = 99,
    K_END = 100,
    K_END_IF = 101,
    K_ENFORCEMENT = 102,
    K_EVER_ACTIVE = 103,
    K_EVT = 104,
    K_EXU = 105,
    K_FALSE = 106,
    K_FEATURE_NAMERS = 107,
    K_FEATURES = 108,
    K_FILE = 109,
    K_FILENAME = 110,
    K_FINAL_TURN = 111,
    K_FINISHED_TURN = 112,
    K_FORMATION = 113,
    K_GAIN_COUNTS = 114,
    K_GAME_MODULE = 115,
    K_GOAL = 116,
    K_GRAMMAR = 117,
    K_HEIGHT = 118,
    K_HIT_STATS = 119,
    K_HP = 120,
    K_IF = 121,
    K_IMAGE_NAME = 122,
    K_IMF = 123,
    K_IN = 124,
    K_IN_ORDER = 125,
    K_INCLUDE = 126,
    K_INDEPENDENT_UNITS = 127,
    K_INIT_TECH = 128,
    K_INITIAL = 129,
    K_INITIAL_ADVANTAGE = 130,
    K_INITIAL_CENTER_AT = 131,
    K_INITIAL_TURN = 132,
    K_INSTRUCTIONS = 133,
    K_JUNKY = 134,
    K_KNOWN_TO = 135,
    K_LAST_ALLIANCE_WINS = 136,
    K_LAST_SIDE_WINS = 137,
    K_LATITUDE = 138,
    K_LIST = 139,
    K_LOCKED = 140,
    K_LONG_NAME = 141,
    K_LONGITUDE = 142,
    K_LOSE = 143,
    K_LOSS_COUNTS = 144,
    K_M = 145,
    K_M_STAR = 146,
    K_MAKE_COUNTRIES = 147,
    K_MAKE_EARTHLIKE_TERRAIN = 148,
    K_MAKE_FRACTAL_PERCENTILE_TERRAIN = 149,
    K_MAKE_INDEPENDENT_UNITS = 150,
    K_MAKE_INITIAL_MATERIALS = 151,
    K_MAKE_MAZE_TERRAIN = 152,
    K_MAKE_RANDOM_DATE = 153,
    K_MAKE_RANDOM_TERRAIN = 154,
    K_MAKE_RIVERS = 155,
    K_MAKE_ROADS = 156,
    K_MAKE_WEATHER = 157,
    K_MASK = 158,
    K_MATERIAL = 159,
    K_MATERIAL_TYPE = 160,
    K_MATERIAL_VIEW = 161,
    K_MATERIAL_VIEW_DATES = 162,
    K_MO = 163,
    K_MONO = 164,
    K_N = 165,
    K_NAME = 166,
    K_NAME_GEOGRAPHICAL_FEATURES = 167,
    K_NAME_UNITS_RANDOMLY = 168,
    K_NAMER = 169,
    K_NAMES_LOCKED = 170,
    K_NB = 171,
    K_NEAR = 172,
    K_NEXT_NUMBERS = 173,
    K_NO_X = 174,
    K_NON_ADVANCE = 175,
    K_NON_MATERIAL = 176,
    K_NON_TERRAIN = 177,
    K_NON_UNIT = 178,
    K_NOT = 179,
    K_NOTES = 180,
    K_NOUN = 181,
    K_NUMBER = 182,
    K_OPINIONS = 183,
    K_OR = 184,
    K_ORIGINAL_MODULE = 185,
    K_ORIGINAL_VARIANTS = 186,
    K_ORIGINAL_VERSION = 187,
    K_OS = 188,
    K_OVER_ALL = 189,
    K_OVER_BORDER = 190,
    K_OVER_NOTHING = 191,
    K_OVER_OWN = 192,
    K_PALETTE = 193,
    K_PASSWORD = 194,
    K_PEOPLE = 195,
    K_PEOPLE_SIDES = 196,
    K_PICTURE_NAME = 197,
    K_PIXEL_SIZE = 198,
    K_PLAN = 199,
    K_PLAYER = 200,
    K_PLURAL_NOUN = 201,
    K_POINT_VALUE = 202,
    K_PRINT = 203,
    K_PRIORITY = 204,
    K_PROJECTION = 205,
    K_PROPOSERS = 206,
    K_QUOTE = 207,
    K_RANDOM = 208,
    K_REAL_TIME = 209,
    K_REARM_PERCENT = 210,
    K_REJECT = 211,
    K_REMOVE = 212,
    K_REPAIR_PERCENT = 213,
    K_RESERVE = 214,
    K_RESET = 215,
    K_RESTRICT = 216,
    K_RESUPPLY_PERCENT = 217,
    K_RIVER_X = 218,
    K_ROAD_X = 219,
    K_S = 220,
    K_SCOREKEEPER = 221,
    K_SCORES = 222,
    K_SEE_ALL = 223,
    K_SELF_UNIT = 224,
    K_SEQUENTIAL = 225,
    K_SET = 226,
    K_SHORT_NAME = 227,
    K_SIDE = 228,
    K_SIDE_DEFAULTS = 229,
    K_SIDES = 230,
    K_SIGNERS = 231,
    K_SUPPLY = 232,
    K_USER = 233,
    K_SIZE = 234,
    K_REACH = 235,
    K_USEDCELLS = 236,
    K_MAXCELLS = 237,
    K_CURADV = 238,
    K_POPUL = 239,
    K_PROD = 240,
    K_AUTOBUILD = 241,
    K_AUTORESEARCH = 242,
    K_AUTOPLAN = 243,
    K_CPSTASH = 244,
    K_STANDING_ORDER = 245,
    K_START_WITH = 246,
    K_STATE = 247,
    K_STATUS = 248,
    K_STD = 249,
    K_SUBAREA = 250,
    K_SUM = 251,
    K_SUN = 252,
    K_SUPPLY_ALARM = 253,
    K_SUPPLY_IS_LOW = 254,
    K_SYM = 255,
    K_T_STAR = 256,
    K_TABLE = 257,
    K_TASKS = 258,
    K_TECH = 259,
    K_TEMPERATURE_VIEW = 260,
    K_TEMPERATURE_VIEW_DATES = 261,
    K_TEMPERATURE_YEAR_CYCLE = 262,
    K_TEMPERATURES = 263,
    K_TERMS = 264,
    K_TERRAIN = 265,
    K_TERRAIN_TYPE = 266,
    K_TERRAIN_VIEW = 267,
    K_TERRAIN_VIEW_DATES = 268,
    K_TILE = 269,
    K_TIMEOUTS = 270,
    K_TIMEOUTS_USED = 271,
    K_TITLE = 272,
    K_TOTAL_TIME_USED = 273,
    K_TP = 274,
    K_TRADES = 275,
    K_TRANSITION = 276,
    K_TREASURY = 277,
    K_TRIGGER = 278,
    K_TRIGGERED = 279,
    K_TRK = 280,
    K_TRUE = 281,
    K_TRUSTS = 282,
    K_TURN_TIME_USED = 283,
    K_TWILIGHT_FRACTION = 284,
    K_TYPE_NAME = 285,
    K_U_STAR = 286,
    K_UI_DATA = 287,
    K_UNDEFINE = 288,
    K_UNIT = 289,
    K_UNIT_DEFAULTS = 290,
    K_UNIT_NAMERS = 291,
    K_UNIT_TYPE = 292,
    K_UNIT_VIEWS = 293,
    K_UNITS = 294,
    K_USUAL = 295,
    K_VALLEY_X = 296,
    K_VANISH = 297,
    K_VARIANTS = 298,
    K_VERSION = 299,
    K_WAIT = 300,
    K_WAIT_TRANSPORT = 301,
    K_WHEN = 302,
    K_WIDTH = 303,
    K_WILLING_TO_DRAW = 304,
    K_WILLING_TO_SIGN = 305,
    K_WIN = 306,
    K_WIND_VIEW = 307,
    K_WIND_VIEW_DATES = 308,
    K_WINDS = 309,
    K_WORLD = 310,
    K_WORLD_SEEN = 311,
    K_WORLD_SIZE = 312,
    K_X = 313,
    K_XFORM = 314,
    K_YEAR_LENGTH = 315,
    K_Z = 316,
};

// The code of the keyword whose text is name (byte comparison), or -1.
int keyword_code(const char *name);
// The text of a keyword; code must lie in 0..NUMKEYWORDS-1.
const char *keyword_name(int code);

// Binds the predefined constants, interns u*, m*, t* and a*, empties the
// side defaults and unit specs and makes readerrbuf.
void init_predefined_symbols();
void define_number_constant(int code, int value);
void define_self_constant(int code);

// Size of readerrbuf: a printed form of at most 255 characters and the
// terminator.
constexpr size_t READERRBUF_SIZE = 256;
// Scratch text into which forms are printed before they are reported.
extern char *readerrbuf;
// The scratch text, made on first use.
char *reader_error_buffer();
// Prints a form into the scratch text, cut to fit, and answers the text.
char *print_into_readerrbuf(a_obj *obj);

// Writes "name:line: " or "name:start-end: " for the module's current form
// into buf (at most cap bytes with the terminator); the empty text without
// a module.
void read_location_prefix(a_module *module, char *buf, size_t cap);

// A problem in the definition being read: prefixed with the location of
// curmodule's current form, cut at 255 characters, logged under "READ" when
// warnings are logged and shown unless warnings are suppressed.
void read_warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// "syntax error in `FORM' - WHAT" and "type error in `VALUE' - WHAT".
void syntax_error(a_obj *form, const char *what);
void type_error(a_obj *value, const char *what);
// "The KIND form NAME has no property named PROPERTY".
void unknown_property_warning(const char *formkind, const char *name,
                              const char *property);

// Name lookups in the static tables.  Action and task lookups answer -1 for
// an unknown name, goal and plan lookups 0.
int lookup_action_type(const char *name);
int lookup_goal_type(const char *name);
int lookup_plan_type(const char *name);
int lookup_task_type(const char *name);

// Per-unit-type selection from an evaluated form; a null array does nothing.
void interp_utype_flag_list(int16_t *flags, a_obj *form);
// Type-indexed value lists; a null array does nothing.
void interp_utype_value_list(int16_t *values, a_obj *list);
void interp_mtype_value_list(int16_t *values, a_obj *list);
void interp_mtype_long_list(int32_t *values, a_obj *list);
void interp_atype_value_list(int16_t *values, a_obj *list);

// Type lookups by name (-1 when none).
int utype_from_name(const char *name);
int utype_from_symbol(a_obj *sym);
int mtype_from_name(const char *name);

// Reading state shared by the form readers.
// The module being read: the reader state's module by its own name.
extern a_module *&curmodule;
extern a_obj *side_defaults;
extern a_obj *unit_specs;
extern a_obj *last_unit_spec;
extern a_obj *default_unit_spec;

// The top-level form interpreter.
void interp_form(a_module *module, a_obj *form);
void useless_form_warning(a_module *module, a_obj *form);
void interp_if(a_obj *form, a_module *module);
void interp_else(a_obj *form, a_module *module);
void interp_end_if(a_obj *form, a_module *module);
void interp_include(a_obj *form, a_module *module);
void interp_game_module(a_obj *form, a_module *module);
// A variant array ended by an entry whose id is the empty list, or null
// when entries is empty.
a_variant *interp_variants(a_obj *entries);
void add_standard_variant(a_variant *variants, int code,
                          const char *name, const char *help);

// Form readers built with the world, the sides, the units and the history;
// until then they are stand-ins in gdl/standin.cc that read nothing.
struct a_side;
struct a_unit;
void interp_world(a_obj *form);
void interp_area(a_obj *form);
void interp_side(a_obj *form, a_side *side);
void interp_doctrine(a_obj *form);
void interp_player(a_obj *form);
void interp_unit_defaults(a_obj *props);
a_unit *interp_unit(a_obj *form);
void interp_scorekeeper(a_obj *form);
void interp_past_unit(a_obj *form);
void interp_history_event(a_obj *form);
void interp_namer(a_obj *form);

// The reading state shared by the form readers as at process start.
void reset_read();
