// What the machine players know of the unit types, worked out once per game
// when the world is final: which types are bases, transports, carriers,
// makers and capturers, how they move, what each is worth in every role,
// and how well each type fares against each other type.  Everything is kept
// in the types' own properties and in four type tables, so every reader
// goes through the ordinary accessors.
//
// The formulas run in 64 bits and each result is held to the 16 bits of its
// field, so that a strong type keeps a large worth instead of wrapping to a
// negative one.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "ai/ai.h"
#include "ai/aiutil.h"
#include "core/generic.h"
#include "core/limits.h"
#include "core/rows.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/util.h"
#include "rules/combat.h"
#include "rules/move.h"
#include "world/unit.h"
#include "world/world.h"

int bhw_max = 0;

namespace {

// The rows of the four tables in tabledefns, -1 until first written.
int bhwtab = -1;
int bfwtab = -1;
int bcwtab = -1;
int btwtab = -1;

// What a table entry reads as when the acting type cannot act on the other.
constexpr int cannot_act = -9999;

// A product held to the 64-bit range; the worths are held to 16 bits in
// the end, so only the sign and the size of a huge product matter.
int64_t times(int64_t a, int64_t b)
{
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) == (b < 0) ? INT64_MAX : INT64_MIN;
    return product;
}

int16_t stored(int64_t value) { return saturated<int16_t>(value); }

int type_count() { return numutypes; }

// Damage d against type t as the machine players count it: the mean roll,
// no more than the hit points t can lose.
int64_t effective_damage(int d, int t) { return std::min(dice_roll_mean(d), u_hp_max(t)); }

// One line of the machine-player debug output about a type's worth.
void note_worth(int u, const char *line_format, int value)
{
    if (debugm_on())
        debugm_printf(line_format, u_type_name(u), value);
}

// Stores a computed worth, warns when it came out negative, and writes its
// debug line when it has one.
void set_worth(int u, int16_t utype::*field, int64_t value, const char *line_format,
               const char *negative_format)
{
    utypes[u].*field = stored(value);
    if (line_format != nullptr)
        note_worth(u, line_format, utypes[u].*field);
    if (negative_format != nullptr && value < 0)
        init_warning(negative_format, u_type_name(u));
}

// Pass 1: a base produces some material and can hold some other type.
void classify_bases()
{
    for (int u = 0; u < type_count(); ++u) {
        utypes[u].zz_b = 0;
        for (int m = 0; m < nummtypes; ++m) {
            if (um_base_production(u, m) <= 0)
                continue;
            for (int t = 0; t < type_count(); ++t)
                if (t != u && type_could_carry(u, t))
                    utypes[u].zz_b = 1;
        }
    }
}

// Pass 2: what each type can make, carry and capture.
void classify_roles()
{
    for (int u = 0; u < type_count(); ++u) {
        utype &rec = utypes[u];
        rec.zz_transport = rec.zz_c = rec.zz_bb = rec.zz_cm = rec.zz_cc = 0;
        rec.ground = rec.naval = rec.air = rec.colonizer = rec.facility = 0;
        for (int t = 0; t < type_count(); ++t) {
            const bool creates = uu_acp_to_create(u, t) > 0;
            if (creates && u_is_base(t))
                rec.zz_bb = 1;
            if (u_speed(u) > 0 && type_could_carry(u, t))
                rec.zz_transport = 1;
            if (creates) {
                rec.zz_cm = 1;
                if (u_advanced(t) && u_speed(u) > 0)
                    rec.colonizer = 1;
            }
            if (uu_capture(u, t) > 0 || uu_indep_capture(u, t) > 0)
                rec.zz_cc = 1;
        }
    }
}

// Pass 3: a carrier is a transport whose occupants can stand wherever it
// can.
void classify_carriers()
{
    for (int u = 0; u < type_count(); ++u) {
        if (!u_is_transport(u))
            continue;
        utypes[u].zz_c = 1;
        for (int t = 0; t < type_count(); ++t) {
            if (!type_could_carry(u, t))
                continue;
            for (int k = 0; k < numttypes; ++k)
                if (type_can_occupy_terrain(u, k) && !type_can_occupy_terrain(t, k))
                    utypes[u].zz_c = 0;
        }
    }
}

// The basic worth before its square root.  The sum is held below 2^31
// after every step: the capture step multiplies once per type.
int64_t basic_worth_squared(int u)
{
    auto held = [](int64_t w) { return std::clamp<int64_t>(w, INT32_MIN, INT32_MAX); };
    const int64_t speed = u_speed(u), hp = u_hp_max(u);
    const bool base = u_is_base(u) != 0;
    int64_t w = held(10 * hp);
    for (int t = 0; t < type_count(); ++t) {
        // t's worth as it stands: this pass has reached the earlier types
        // only, so a type that makes itself counts its old worth.
        if (uu_acp_to_create(u, t) > 0)
            w = held(w + 50 * int64_t{u_bw(t)});
        if (type_could_carry(u, t))
            w = held(w + times(times(int64_t{uu_capacity_x(u, t)} * (speed + 1), base ? 10 : 1),
                               u_bw(t)) / 30);
    }
    int64_t r = 12345;
    for (int m = 0; m < nummtypes; ++m) {
        w = held(w + (base ? 4 : 1) * int64_t{um_base_production(u, m)});
        const int64_t per_move = um_consumption_per_move(u, m);
        const int64_t per_turn = um_base_consumption(u, m);
        const int64_t storage = um_storage_x(u, m);
        if (per_move > 0)
            r = std::min(r, storage / per_move);
        if (per_turn > 0)
            r = std::min(r, storage * speed / per_turn);
    }
    w = held(w + hp * speed);
    if (r == 12345)
        r = area.maxdim;
    const int64_t e = 10 - speed >= 1 ? 10 - speed : 1;
    w = held(w + hp * r / e);
    for (int t = 0; t < type_count(); ++t)
        w = held(w + w * uu_capture(u, t) / 150);
    return w;
}

// What one attack, or one shot, of type a at type d is expected to take
// off: the chance times the effective damage.
int64_t attack_hurt(int a, int d) { return uu_hit(a, d) * effective_damage(uu_damage(a, d), d); }
int64_t fire_hurt(int a, int d)
{
    return fire_hit_chance(a, d) * effective_damage(fire_damage(a, d), d);
}

// The mean of value (hurt) over every attack and every shot of u at each
// type (of each type at u when u is the defender), each one that costs
// action points the acting type can have counted once; the plain sum when
// there is none.
template <class Value> int64_t mean_over_hits(int u, bool u_acts, Value value)
{
    int64_t s = 0, n = 0;
    for (int t = 0; t < type_count(); ++t) {
        const int a = u_acts ? u : t, d = u_acts ? t : u;
        if (uu_acp_to_attack(a, d) > 0) {
            ++n;
            s += value(attack_hurt(a, d));
        }
        if (u_acp_to_fire(a) > 0) {
            ++n;
            s += value(fire_hurt(a, d));
        }
    }
    return n > 0 ? s / n : s;
}

int64_t offensive_worth(int u)
{
    const int64_t acp = u_acp(u), range = u_range(u), speed = u_speed(u);
    switch (g_combat_model()) {
    case 0: {
        const int64_t s = mean_over_hits(u, true, [](int64_t hurt) { return hurt; });
        return times(times(times(s, acp), range), speed) / 100;
    }
    case 1:
        return times(times(times(u_attack(u), acp), range), speed) / 100;
    default:
        return 1;
    }
}

int64_t defensive_worth(int u)
{
    const int64_t whole = 100 * int64_t{u_hp_max(u)};
    switch (g_combat_model()) {
    case 0: {
        const int64_t s = mean_over_hits(u, false, [whole](int64_t hurt) { return whole - hurt; });
        return s * u_acp(u) / 10;
    }
    case 1:
        return int64_t{u_defend(u)} * u_acp(u);
    default:
        return 1;
    }
}

int64_t explorer_worth(int u)
{
    const int64_t mv = int64_t{u_speed(u)} * u_acp(u) / 100;
    int64_t r = 32767, c = 0;
    if (u_cp(u) <= 0)
        return 0;
    if (mv > 0) {
        for (int m = 0; m < nummtypes; ++m) {
            const int64_t storage = um_storage_x(u, m);
            if (storage <= 0)
                continue;
            const int64_t made = um_base_production(u, m), used = um_base_consumption(u, m);
            const int64_t per_move = um_consumption_per_move(u, m);
            if (made - used < 0)
                r = std::min(r, storage / (used - made));
            if (per_move > 0 && per_move * mv > made)
                r = std::min(r, mv * (storage / per_move));
        }
        for (int k = 0; k < numttypes; ++k) {
            if (!type_survives_in_terrain(u, k))
                continue;
            // An entry cost of -1 would divide by zero; it counts as free.
            int64_t divisor = int64_t{ut_mp_to_enter(u, k)} + 1;
            if (divisor == 0)
                divisor = 1;
            c += int64_t{t_wet_max(k) - t_wet_min(k)} * (t_alt_max(k) - t_alt_min(k)) / divisor;
        }
    }
    r = std::min<int64_t>(r, std::max(area.width, area.height));
    return times(times(mv, r), c) / (int64_t{u_cp(u)} * 1000);
}

int64_t colonizer_worth(int u)
{
    if (u_speed(u) < 1)
        return 0;
    int64_t b = 0;
    for (int t = 0; t < type_count(); ++t)
        if (uu_acp_to_create(u, t) > 0 && (u_advanced(t) || uu_acp_to_create(t, u) > 0))
            b += u_reach(t) + 1;
    return times(int64_t{u_speed(u)} * u_acp(u), b) / 10;
}

int64_t siege_worth(int u)
{
    int64_t sum = 0;
    for (int t = 0; t < type_count(); ++t)
        sum += uu_capture(u, t);
    return int64_t{u_range(u)} * u_acp(u) * (sum / type_count());
}

// Pass 4 for one type: every worth, then how it moves.
void rate_type(int u)
{
    const int model = g_combat_model();
    set_worth(u, &utype::zz_bw, isqrt(static_cast<int>(basic_worth_squared(u))),
              "unit type %s basic worth %d \n ", "%s has negative basic worth");
    const int64_t ow = offensive_worth(u), dw = defensive_worth(u);
    if (model == 0) {
        set_worth(u, &utype::zz_ow, ow, "unit type %s offensive worth %d (combat model 0)\n ",
                  nullptr);
        set_worth(u, &utype::zz_dw, dw, "unit type %s defensive worth %d (combat model 0)\n ",
                  nullptr);
    } else if (model == 1) {
        set_worth(u, &utype::zz_ow, ow, "unit type %s offensive worth %d (combat model 1)\n ",
                  "%s has negative offensive worth");
        set_worth(u, &utype::zz_dw, dw, "unit type %s defensive worth %d (combat model 1)\n ",
                  "%s has negative defensive worth");
    } else {
        set_worth(u, &utype::zz_ow, ow, nullptr, nullptr);
        set_worth(u, &utype::zz_dw, dw, nullptr, nullptr);
    }
    set_worth(u, &utype::zz_ew, explorer_worth(u), "unit type %s explorer worth %d \n ",
              "%s has negative explorer worth");
    set_worth(u, &utype::zz_cw, colonizer_worth(u), "unit type %s colonizer worth %d \n ",
              "%s has negative colonizer worth");
    set_worth(u, &utype::zz_fw, u_speed(u) < 1 ? 1 : 0, "unit type %s facility worth %d \n ",
              nullptr);
    set_worth(u, &utype::zz_rw, 1, nullptr, nullptr);
    set_worth(u, &utype::zz_sw, siege_worth(u), "unit type %s siege worth %d \n ",
              "%s has negative siege worth");

    utype &rec = utypes[u];
    if (u_speed(u) <= 0) {
        rec.facility = 1;
        return;
    }
    rec.air = 1;
    for (int k = 0; k < numttypes; ++k) {
        if (t_subtype(k) != 0)
            continue;
        if (type_can_move_in_terrain(u, k) && type_can_occupy_terrain(u, k)
            && type_survives_in_terrain(u, k)) {
            if (t_liquid(k))
                rec.naval = 1;
            else
                rec.ground = 1;
        } else {
            rec.air = 0;
        }
    }
}

// One of the four tables: its name, the global keeping its row, and the
// short name its error gives.
struct a_worth_table {
    const char *name;
    int *row;
    const char *missing;
};

const a_worth_table hit_table = {"zz-basic-hit-worth", &bhwtab, "no bhw table allocated"};
const a_worth_table fire_table = {"zz-basic-fire-worth", &bfwtab, "no bfw table allocated"};
const a_worth_table capture_table = {"zz-basic-capture-worth", &bcwtab, "no bcw table allocated"};
const a_worth_table transport_table = {"zz-basic-transport-worth", &btwtab,
                                       "no btw table allocated"};

// Writes entry (u, t) of the table, finding and allocating the table on its
// first write.  Answers the value stored.
int write_entry(const a_worth_table &table, int u, int t, int64_t value)
{
    if (*table.row < 0) {
        *table.row = find_row<tabledefns>(table.name);
        if (*table.row >= 0)
            allocate_table(*table.row, 0);
    }
    int16_t *block = *table.row >= 0 ? *tabledefns[*table.row].table : nullptr;
    const int16_t entry = stored(value);
    if (block == nullptr) {
        run_error("%s", table.missing);
        return entry;
    }
    block[u * type_count() + t] = entry;
    return entry;
}

int64_t basic_hit_worth(int u, int t)
{
    if (!u_acp_independent(u) && uu_acp_to_attack(u, t) < 1)
        return cannot_act;
    const int64_t a = attack_hurt(u, t) / u_hp_max(t);
    const int64_t b = attack_hurt(t, u) / u_hp_max(u);
    return a - 9 * b / 10;
}

int64_t basic_fire_worth(int u, int t)
{
    if (!u_acp_independent(u) && u_acp_to_fire(u) <= 0)
        return cannot_act;
    return fire_hurt(u, t) / u_hp_max(t);
}

int64_t basic_capture_worth(int u, int t)
{
    const int64_t c = std::max(uu_acp_to_attack(u, t), uu_acp_to_capture(u, t));
    if (c <= 0)
        return cannot_act;
    const int64_t acp = u_acp(u);
    const int chance = uu_capture(u, t), indep = uu_indep_capture(u, t);
    return std::max(chance > 0 ? acp * chance / c : 0, indep > 0 ? acp * indep / c : 0);
}

constexpr int worth_table_count = 4;

// Pass 5: the four tables.
void fill_tables()
{
    for (int u = 0; u < type_count(); ++u) {
        for (int t = 0; t < type_count(); ++t) {
            const int hit = write_entry(hit_table, u, t, basic_hit_worth(u, t));
            bhw_max = std::max(bhw_max, hit);
            write_entry(fire_table, u, t, basic_fire_worth(u, t));
            write_entry(capture_table, u, t, basic_capture_worth(u, t));
            write_entry(transport_table, u, t, type_could_carry(u, t) ? 1 : 0);
        }
    }
}

const char *listing_name(int u)
{
    const char *name = shortest_unique_name(u);
    return name != nullptr ? name : "";
}

void list_matrix(const char *heading, int (*entry)(int, int), const char *format)
{
    debugm_printf("%s", heading);
    for (int u = 0; u < type_count(); ++u) {
        debugm_printf(" %-3.3s:", listing_name(u));
        for (int t = 0; t < type_count(); ++t)
            debugm_printf(format, entry(u, t));
        debugm_printf("\n");
    }
}

// Pass 6: the whole analysis in the machine-player debug output.
void write_listing()
{
    debugm_printf("\nUnit Attributes:\n");
    for (int u = 0; u < type_count(); ++u) {
        debugm_printf(" %-3.3s : base %d, transport %d, carrier %d, worth %d\n", listing_name(u),
                      u_is_base(u), u_is_transport(u), u_is_carrier(u), u_bw(u));
        debugm_printf("    Operate between ranges %d and %d\n", operating_range_worst(u),
                      operating_range_best(u));
    }
    list_matrix("\nUnit vs Unit Combat:\n", uu_zz_bhw, "%5d");
    list_matrix("\nUnit vs Unit Fire:\n", uu_zz_bfw, "%5d");
    list_matrix("\nUnit vs Unit Capture:\n", uu_zz_bcw, " %4d");
    list_matrix("\nUnit vs Unit Transport:\n", uu_zz_btw, " %4d");
    debugm_printf("\n");
}

int64_t worth_table_bytes(int types)
{
    return int64_t{worth_table_count} * types * types * int64_t{sizeof(int16_t)};
}

int most_types_for_worth_tables()
{
    int types = 0;
    while (worth_table_bytes(types + 1) <= max_type_square_table_bytes)
        ++types;
    return types;
}

}  // namespace

void check_worth_table_budget()
{
    if (worth_table_bytes(type_count()) > max_type_square_table_bytes)
        init_error("%d unit types would need %lld bytes of worth tables; the limit is %lld "
                   "bytes, enough for %d unit types",
                   type_count(), static_cast<long long>(worth_table_bytes(type_count())),
                   static_cast<long long>(max_type_square_table_bytes),
                   most_types_for_worth_tables());
}

void ai_init_shared()
{
    allocate_area_scratch(3);
    classify_bases();
    classify_roles();
    classify_carriers();
    for (int u = 0; u < type_count(); ++u)
        rate_type(u);
    fill_tables();
    if (debugm_on())
        write_listing();
}

void reset_worths()
{
    bhw_max = 0;
    bhwtab = bfwtab = bcwtab = btwtab = -1;
}
