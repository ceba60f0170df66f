// Capture: the chance that one unit type takes another over, the capture
// action, one capture attempt and the taking over itself, and the combat
// predicates that planners and help ask (none of which changes state).
#pragma once

struct a_side;
struct a_unit;

// ---- Capture (capture.cc) ----

// Base chance in percent that a captor type takes over a target type held
// by target_side, 0 when no way of capturing is open.
int capture_chance(int captor_type, int target_type, a_side *target_side);
bool could_capture_by_attack(int captor_type, int target_type, a_side *target_side);
bool could_capture_by_fire(int captor_type, int target_type, a_side *target_side);
bool could_capture_by_capture(int captor_type, int target_type, a_side *target_side);
bool could_capture(int captor_type, int target_type, a_side *target_side);

int prep_capture_action(a_unit *unit, a_unit *unit2, a_unit *target);

// Takes the target over for the captor's side (or frees it to its original
// side); reason is the history event of the side change.
void capture_unit(a_unit *captor, a_unit *target, int reason);
// The fate of one occupant of a captured transport.
void capture_occupant(a_unit *captor, a_unit *transport, a_unit *occupant, a_side *new_side);
// What the captured unit and its occupants become, and what the captor's
// side learns from the old side.
void transfer_captured_knowledge(a_unit *captor, a_unit *captured, a_side *old_side);

// ---- Predicates (predicates.cc) ----

bool could_attack(int a, int b);
bool could_fire_at(int a, int b);
bool could_hit(int a, int b);
bool type_can_attack(int a);
bool can_attack(a_unit *unit);
bool type_can_fire(int a);
bool can_fire(a_unit *unit);
bool type_can_capture(int a);
// Whether occupant type o, in transport type t, helps defend it.
bool occ_can_defend_transport(int o, int t);
bool defended_by_occupants(a_unit *transport);
bool enough_to_garrison(a_unit *unit, int n);
// The first unit found within r of the unit that threatens it, or null.
// While a threat_scan_scope is open, each (unit, r) is scanned once and
// the answer kept.
a_unit *threat_within_range(a_unit *unit, int r);
// The scan itself, never kept: the reference the kept answers are held to.
a_unit *scan_for_threat(a_unit *unit, int r);

// Keeps the threat scans' answers for as long as the object lives.  Sound
// only while nothing moves, appears, vanishes, changes side, type or
// completion, and no side's sight or trust changes: as when the machine
// players review their units after an action, which gives tasks and
// goals and nothing else.  A scope opened while another is open leaves
// that one as it is.
class threat_scan_scope {
  public:
    threat_scan_scope();
    ~threat_scan_scope();
    threat_scan_scope(const threat_scan_scope &) = delete;
    threat_scan_scope &operator=(const threat_scan_scope &) = delete;

  private:
    bool opened_;
};
// Closes any open scope and gives back the kept answers.
void reset_threat_scans();
