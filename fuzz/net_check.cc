// The checks of the two packet fuzz targets.  Neither opens a socket: the
// frame target feeds bytes to one connection's receiving state, the
// dispatch target hands packets to the dispatcher with the relays going to
// a recorder.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/checks.h"
#include "fuzz/harness.h"
#include "core/util.h"
#include "gdl/module.h"
#include "headless/frontend.h"
#include "net/net.h"
#include "net/packets.h"
#include "setup/init.h"
#include "world/side.h"
#include "world/unit.h"

namespace fuzz {

std::string check_net_frames(const uint8_t *data, size_t size)
{
    fresh_game();
    if (size == 0)
        return "";
    // The first byte chooses how many bytes arrive at a time.
    const size_t chunk = data[0] % 64 + 1;
    a_frame_reader reader;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        if (!frame_reader_add(reader, reinterpret_cast<const char *>(data + at), n))
            return reader.buffer.size() <= static_cast<size_t>(RECEIVE_BUFFER_SIZE)
                       ? ""
                       : "the receiving buffer passed its bound";
        std::string packet;
        for (frame_item item; (item = frame_reader_next(reader, packet)) != frame_item::none;) {
            if (item == frame_item::malformed)
                return reader.reason.empty() ? "a malformed frame without a reason" : "";
            if (item != frame_item::packet)
                continue;
            if (packet.size() > static_cast<size_t>(MAXPACKETTEXT))
                return "a packet of " + std::to_string(packet.size()) + " characters";
            if (packet.find('\0') != std::string::npos)
                return "a packet holding a zero byte";
            a_frame_reader again;
            const std::string framed = encode_frame(packet.c_str());
            std::string back;
            if (!frame_reader_add(again, framed.data(), framed.size())
                || frame_reader_next(again, back) != frame_item::packet || back != packet)
                return "a packet framed again does not decode to itself";
        }
    }
    return "";
}

namespace {

// A small game of three sides: the client 2 plays side 1.
const char *const dispatch_game = R"(
(game-module "net-fuzz" (variants (see-all true) ("Long" long "" 0 (1 (set last-turn 300)))))
(unit-type worker (char "w") (hp-max 3) (acp-per-turn 2))
(unit-type truck (char "t") (hp-max 4) (acp-per-turn 2) (capacity 2))
(unit-type hut (char "h") (hp-max 2) (acp-per-turn 1) (cp 4))
(material-type fuel)
(terrain-type plains (char "+") (capacity 16))
(terrain-type road (char "=") (subtype connection))
(advance-type digging (rp 10))
(table unit-size-in-terrain (u* t* 1))
(table unit-size-as-occupant (u* u* 1))
(table unit-capacity-x (truck worker 2))
(table acp-to-create (worker hut 1))
(table acp-to-build (worker hut 1))
(area 8 6 (terrain "8a" "8a" "8a" "8a" "8a" "8a"))
(side 1 (name "Ones"))
(side 2 (name "Twos"))
(side 3 (name "Threes"))
(worker 3 3 1)
(truck 4 3 1)
(worker 4 3 1 (in 2))
(hut 5 3 1 (cp 1))
(worker 3 4 2)
)";

// What the dispatcher sent, and to which copy.
std::vector<std::pair<int32_t, std::string>> relays;

int record_relay(int32_t rid, const char *text)
{
    relays.emplace_back(rid, text);
    return 1;
}

// The packet as the master relays it: a message between players whole,
// with every byte outside printable ASCII (below 32, tab included, 127
// and every byte above) made "?", as names are; every other kind as it
// came.
std::string as_relayed(const std::string &text)
{
    if (text[0] != 'M')
        return text;
    std::string relayed = text;
    for (char &c : relayed) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127)
            c = '?';
    }
    return relayed;
}

// Whether a client playing side 1 may give the packet, by the kinds and
// keys it names alone: the relayed kinds that a client's command sends,
// never the master's or those nothing sends.
bool kind_a_client_gives(const std::string &text)
{
    switch (text[0]) {
    case 'A':
    case 'M':
    case 'T':
        return true;
    case 'P':
        return text.rfind("Padd ", 0) == 0;
    case 'Q': {
        // Its number, read as the receiver reads it (after any blanks, with
        // a sign), is the client's, and nothing follows it.
        const char *p = text.c_str() + 1;
        while (*p == ' ')
            ++p;
        if (*p == '+' && p[1] >= '0' && p[1] <= '9')
            ++p;
        while (*p == '0' && p[1] >= '0' && p[1] <= '9')
            ++p;
        return p[0] == '2' && p[1] == '\0';
    }
    case 'C':
        return text.rfind("Cwake-", 0) == 0 || text.rfind("Cdesigner-teleport", 0) == 0
               || text.rfind("Cdesigner-change-side", 0) == 0;
    case 'W':
        return text.rfind("Wuser ", 0) == 0;
    case 'S':
    case 'U': {
        // The side number (and for a unit the unit's), each after any
        // blanks, then at most one blank before the key, as the receiver
        // reads them.
        const char *key = text.c_str() + 1;
        for (int n = text[0] == 'U' ? 2 : 1; n > 0; --n) {
            while (*key == ' ')
                ++key;
            const char *digits = *key == '-' || *key == '+' ? key + 1 : key;
            if (*digits < '0' || *digits > '9')
                continue;
            for (key = digits; *key >= '0' && *key <= '9';)
                ++key;
        }
        if (*key == ' ')
            ++key;
        // The receiver knows "clragenda" and "clroutcome" by their first
        // five characters.
        for (const a_packetdefn *row = packetdefns; row->key != nullptr; ++row) {
            const bool short_key = text[0] == 'U' && strncmp(row->key, "clr", 3) == 0;
            const size_t len = short_key ? 5 : strlen(row->key);
            if (row->kind == text[0] && strncmp(key, row->key, len) == 0)
                return row->sent != 0;
        }
        return false;
    }
    default:
        return false;
    }
}

}  // namespace

std::string check_net_dispatch(const uint8_t *data, size_t size)
{
    fresh_game();
    if (size == 0)
        return "";
    if (!read_as_module(dispatch_game, "net-fuzz"))
        return "the dispatch target's game does not load";
    // The first byte chooses the role: the master with the client 2, or
    // the client 2 of the master 1.
    const bool master = data[0] % 2 == 0;
    my_rid = master ? 1 : 2;
    master_rid = 1;
    numremotes = 3;
    online[1] = online[2] = online[3] = 1;
    a_player *player = add_player();
    player->rid = 2;
    player->side = side_n(1);
    side_n(1)->player = player;
    relays.clear();
    packet_sender = record_relay;
    std::string fault;
    try {
        std::string packet;
        for (size_t at = 1; at <= size && fault.empty(); ++at) {
            if (at < size && data[at] != '\n' && data[at] != '\0') {
                if (packet.size() < static_cast<size_t>(MAXPACKETTEXT))
                    packet += static_cast<char>(data[at]);
                continue;
            }
            // Checksum packets and their error reports write dump files
            // and answer the master; their own tests cover them.
            if (packet.empty() || packet[0] == 'Z' || packet[0] == 'E') {
                packet.clear();
                continue;
            }
            relays.clear();
            const bool gives = kind_a_client_gives(packet);
            const int32_t sender = master ? 2 : 1;
            const bool sender_in_game = online[sender] != 0;
            receive_packet(sender, packet.c_str());
            if (master && packet[0] == 'j') {
                // The client 2 has joined already: the master passes
                // nothing on, and answers nothing while the client is in
                // the game; once its quit was taken, "B" to it alone.
                const std::vector<std::pair<int32_t, std::string>> answer =
                    sender_in_game ? std::vector<std::pair<int32_t, std::string>>()
                                   : std::vector<std::pair<int32_t, std::string>>{{sender, "B"}};
                if (relays != answer)
                    fault = "answered \"" + packet + "\" otherwise than with "
                            + (sender_in_game ? "nothing" : "\"B\" to #2 alone");
            } else {
                if (!relays.empty() && (!master || !gives))
                    fault = "relayed \"" + packet + "\"";
                for (const auto &r : relays)
                    if (r.second != as_relayed(packet))
                        fault = "relayed \"" + r.second + "\" for \"" + packet + "\"";
            }
            packet.clear();
        }
    } catch (const headless::init_error_end &) {
        // A download past its bound, or a set-up packet the client
        // refuses and cannot start the game without, ends the game.
    }
    packet_sender = send_packet;
    relays.clear();
    if (!fault.empty())
        return fault;
    my_rid = master_rid = numremotes = 0;
    return save_and_reload();
}

}  // namespace fuzz
