// Reading help topics as a front end does: a text buffer made, the node's
// generator called with its arg and key, the text terminated and read, and
// the buffer given back.
#ifndef PELKO_TESTS_TEXT_HELP_SUPPORT_H
#define PELKO_TESTS_TEXT_HELP_SUPPORT_H

#include <string>
#include <vector>

#include "text/help.h"

namespace helptest {

// What fn appends to a fresh buffer, given arg and key.
template <class Fn> std::string render_with(Fn fn)
{
    a_textbuffer buf;
    init_textbuffer(&buf);
    fn(&buf);
    std::string text = finish_textbuffer(&buf);
    free_textbuffer(&buf);
    return text;
}

inline std::string render(a_help_text_fn fn, int arg = 0, const char *key = "")
{
    return render_with([&](a_textbuffer *buf) { fn(arg, key, buf); });
}

// The node's text; "" for a heading.
inline std::string render(const a_helpnode *node)
{
    if (node->text_fn == nullptr)
        return "";
    return render(node->text_fn, node->arg, node->key);
}

// The keys of the ring from the header on, once round.
inline std::vector<std::string> ring_keys()
{
    std::vector<std::string> keys;
    const a_helpnode *node = first_help_node;
    if (node == nullptr)
        return keys;
    do {
        keys.push_back(node->key != nullptr ? node->key : "(null)");
        node = node->next;
    } while (node != first_help_node);
    return keys;
}

// The node of the ring with the key, or null.
inline a_helpnode *find_node(const std::string &key)
{
    a_helpnode *node = first_help_node;
    if (node == nullptr)
        return nullptr;
    do {
        if (node->key != nullptr && key == node->key)
            return node;
        node = node->next;
    } while (node != first_help_node);
    return nullptr;
}

}  // namespace helptest

#endif
