// Objects, symbols, bindings and list utilities of the definition language.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdl/read.h"
#include "tests/core/lisp_support.h"

using namespace lisp_test;
using headless::ReportKind;

namespace {

// Exercises how lisp objects are made, interned, bound, compared and linked into lists, by calling
// the functions directly and checking the pointers and values they give back. L turns text into an
// object, and describe turns an object into text that shows kinds, as in (N:1 N:9). Reports pile
// up in headless::reports() until headless::clear(), so a test that checks them in stages clears
// in between. The symbol table and the counters numsymbols and lispmalloc are shared state, so
// counts are compared with a value taken just before, and the one test that resets everything does
// so in a child process.
class LispObjects : public LispTest {};

TEST_F(LispObjects, SentinelsAreDistinctAndNilIsItsOwnHeadAndTail)
{
    EXPECT_EQ(lispnil->type, NIL);
    EXPECT_EQ(lispeof->type, EOFOBJ);
    EXPECT_NE(lispnil, lispunbound);
    EXPECT_NE(lispnil, lispclosingparen);
    EXPECT_NE(lispunbound, lispclosingparen);
    EXPECT_EQ(car(lispnil), lispnil);
    EXPECT_EQ(cdr(lispnil), lispnil);
    EXPECT_EQ(cadr(lispnil), lispnil);
    EXPECT_EQ(cdddr(lispnil), lispnil);
    EXPECT_TRUE(headless::reports().empty());
    // A second initialisation keeps the sentinels every object refers to.
    a_obj *nil_before = lispnil;
    // Interned before the second init_lisp(), so that a rebuilt symbol table would show as a
    // different object for the same name.
    a_obj *sym = intern_symbol("kept-across-init");
    init_lisp();
    EXPECT_EQ(lispnil, nil_before);
    EXPECT_EQ(intern_symbol("kept-across-init"), sym);
}

TEST_F(LispObjects, ObjectsAreCountedAndHoldTheirValues)
{
    // Counted in bytes: each of the five constructors below must add exactly one a_obj, whatever
    // was allocated earlier.
    int64_t before = lispmalloc;
    a_obj *n = new_number(-7);
    a_obj *u = new_utype(3);
    a_obj *m = new_mtype(4);
    a_obj *t = new_ttype(5);
    a_obj *a = new_atype(6);
    EXPECT_EQ(lispmalloc - before, (int64_t)(5 * sizeof(a_obj)));
    EXPECT_EQ(c_number(n), -7);
    EXPECT_EQ(c_number(u), 3);
    EXPECT_EQ(c_number(m), 4);
    EXPECT_EQ(c_number(t), 5);
    EXPECT_EQ(c_number(a), 6);
    EXPECT_TRUE(utypep(u) && mtypep(m) && ttypep(t) && atypep(a));
    // numberp accepts only the number kind, while numberishp below also takes the four type kinds,
    // whose index c_number reads.
    EXPECT_FALSE(utypep(m) || numberp(u));
    for (a_obj *obj : {n, u, m, t, a})
        EXPECT_TRUE(numberishp(obj));
    // What counts is the kind of the object, not whether its text looks like a number.
    EXPECT_FALSE(numberishp(new_string("5")));
    EXPECT_TRUE(listp(lispnil));
    EXPECT_TRUE(listp(cons(n, lispnil)));
    EXPECT_FALSE(listp(n));

    char text[] = "owned by caller";
    a_obj *s = new_string(text);
    // These are char pointers, so EXPECT_EQ compares addresses. The object only borrows the text,
    // so whoever calls new_string must keep the text alive as long as the object is used.
    EXPECT_EQ(c_string(s), text);  // the text itself, no copy

    char data = 0;
    a_obj *p = new_pointer(intern_symbol("foo"), &data);
    EXPECT_TRUE(pointerp(p));
    EXPECT_EQ(p->v.ptr.data, &data);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispObjects, InterningGivesOneObjectPerName)
{
    int before = numsymbols;
    a_obj *a = intern_symbol("intern-once");
    a_obj *b = intern_symbol("intern-once");
    EXPECT_EQ(a, b);
    EXPECT_EQ(numsymbols, before + 1);
    EXPECT_TRUE(symbolp(a));
    EXPECT_STREQ(c_string(a), "intern-once");
    // Symbol and table entry point at each other; chains_and_lookup_disagree() checks the same
    // link for the whole table.
    EXPECT_EQ(a->v.sym.symentry->symbol, a);
    EXPECT_FALSE(boundp(a));
    // A fresh symbol holds the lispunbound sentinel, not nil, so an unbound symbol can be told
    // from one bound to nil.
    EXPECT_EQ(a->v.sym.value, lispunbound);
    EXPECT_FALSE(constantp(a));
    // Case is kept.
    EXPECT_NE(intern_symbol("Intern-Once"), a);
}

TEST_F(LispObjects, HashTakesCharactersAsSigned)
{
    // XOR ignores the order of the characters, so "ba" gives 3 as well; the chain tests below get
    // their collisions this way.
    EXPECT_EQ(symbol_hash("ab"), 3);     // 97 ^ 98
    EXPECT_EQ(symbol_hash(""), 0);
    // The byte 0xC3 is 195 unsigned but -61 as a signed char, and the absolute value makes it a
    // usable index.
    EXPECT_EQ(symbol_hash("\xC3"), 61);  // |-61|, not 195
    EXPECT_EQ(symbol_hash("a\xC3"), 94); // |97 ^ -61| = |-94|, not 162
    a_obj *sym = intern_symbol("a\xC3");
    bool found = false;
    // Walks the whole chain at index 94 instead of testing its head, since other names with the
    // same hash may have been interned later.
    for (a_symbol *e = symboltable[94]; e != nullptr; e = e->next)
        found = found || e->symbol == sym;
    EXPECT_TRUE(found);
}

TEST_F(LispObjects, SameHashNamesShareAChainNewestFirst)
{
    // "xq" and "qx" have the same XOR; both new here.
    ASSERT_EQ(symbol_hash("xq"), symbol_hash("qx"));
    // The order of these two calls matters: a new entry goes to the head of its chain, so "qx"
    // ends up directly before "xq". A name with the same hash interned in between, or either name
    // used by an earlier test, would break the checks on the head and its next.
    a_obj *first = intern_symbol("xq");
    a_obj *second = intern_symbol("qx");
    EXPECT_NE(first, second);
    int h = symbol_hash("xq");
    EXPECT_EQ(symboltable[h]->symbol, second);
    EXPECT_EQ(symboltable[h]->next->symbol, first);
    EXPECT_EQ(lookup_symbol("xq")->symbol, first);
    // lookup_symbol only searches: an unknown name gives null and is not added, unlike with
    // intern_symbol.
    EXPECT_EQ(lookup_symbol("never-interned-name"), nullptr);
}

// Every entry of the chains is found by its name, and the chains hold every
// interned symbol once.
std::string chains_and_lookup_disagree()
{
    // Returns a description of the first mismatch, so a failing test names the symbol at fault.
    long entries = 0;
    for (int h = 0; h < 256; ++h) {
        for (a_symbol *e = symboltable[h]; e != nullptr; e = e->next, ++entries) {
            if (symbol_hash(e->name) != h)
                return std::string("in the wrong chain: ") + e->name;
            // The lookup comes first and short-circuits, so intern_symbol is only asked for names
            // already found and cannot add an entry to the chain being walked.
            if (lookup_symbol(e->name) != e || intern_symbol(e->name) != e->symbol)
                return std::string("not found: ") + e->name;
            if (e->symbol->v.sym.symentry != e)
                return std::string("symbol without its entry: ") + e->name;
        }
    }
    // The walk sees only what is linked in. Comparing the total with numsymbols also catches
    // entries that dropped out of a chain or were counted twice.
    if (entries != numsymbols)
        return "chains hold " + std::to_string(entries) + " of " + std::to_string(numsymbols);
    return "";
}

TEST_F(LispObjects, ManyNamesInFewChainsAreEachFoundByName)
{
    // Permutations of the same letters share one chain.
    std::string letters = "abcdefgh";
    // Keeps the symbols in the order of their permutations, so that the second pass can compare
    // them by position.
    std::vector<a_obj *> made;
    int before = numsymbols;
    int n = 0;
    // Eight letters have 40320 permutations, so the limit of 20000 ends the loop. By then
    // next_permutation has already stepped letters on to the next, unused arrangement.
    do {
        std::string name = "perm-" + letters;
        made.push_back(intern_symbol(name.c_str()));
        ++n;
    } while (std::next_permutation(letters.begin(), letters.end()) && n < 20000);
    // The names are all distinct, so each must add exactly one symbol even though they all
    // collide.
    EXPECT_EQ(numsymbols, before + n);
    EXPECT_EQ(chains_and_lookup_disagree(), "");
    // Newest first within the one chain they share.
    EXPECT_EQ(symboltable[symbol_hash("perm-abcdefgh")]->symbol, made.back());
    // Interning again finds the same symbols and makes none.
    std::sort(letters.begin(), letters.end());
    // Sorting put the letters back to "abcdefgh", the first permutation, so step i rebuilds the
    // very name that produced made[i].
    for (int i = 0; i < n; ++i, std::next_permutation(letters.begin(), letters.end()))
        ASSERT_EQ(intern_symbol(("perm-" + letters).c_str()), made[i]);
    EXPECT_EQ(numsymbols, before + n);
    // The prefix shared by all these names is no name itself; a lookup that compared only part of
    // a name would find one here.
    EXPECT_EQ(lookup_symbol("perm-"), nullptr);
}

// The child gathers every fault in one string, prints it to stderr and exits with 0 only if there
// was none. The order of steps matters: the null checks must run before init_lisp() fills the
// pointers again, and the lookup of "reset-me" must run before intern_symbol creates that name
// anew.
TEST_F(LispObjects, ResetLetsInitBuildAnew)
{
    // In a child process: the rest of this program keeps its symbols.
    EXPECT_EXIT(
        {
            // What the last game made is freed by the reset, so the new
            // objects may well sit where the old ones did: they are told
            // apart by what they hold.
            setq(intern_symbol("reset-me"), new_number(7));
            reset_lisp();
            std::string fault;
            if (lispnil != nullptr || symboltable != nullptr)
                fault += " nil or the symbol table kept;";
            init_lisp();
            fault += chains_and_lookup_disagree();
            if (lispnil->type != NIL || lispnil->v.cons.car != lispnil || lispnil->v.cons.cdr != lispnil)
                fault += " nil not made anew;";
            if (lookup_symbol("reset-me") != nullptr)
                fault += " old name still interned;";
            a_obj *sym = intern_symbol("reset-me");
            if (sym->v.sym.value != lispunbound)
                fault += " old symbol came back;";
            a_symbol *now_and = lookup_symbol("and");
            if (now_and == nullptr || !constantp(now_and->symbol) || symbol_value(now_and->symbol) != now_and->symbol)
                fault += " predefined symbols not made anew;";
            if (!equal(read1("(a (b \"c\") 1)"), read1("(a (b \"c\") 1)")))
                fault += " reading and comparing fail;";
            fprintf(stderr, "%s", fault.c_str());
            exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LispObjects, AccessorsOfWrongKindsReportAndGiveSafeValues)
{
    a_obj *five = new_number(5);
    // The elements of a braced list are evaluated left to right, which fixes the order of the
    // reports compared below.
    a_obj *results[] = {car(five), cdr(five), cadr(five)};
    for (a_obj *result : results)
        EXPECT_EQ(result, lispnil);
    // cadr reports once for cdr; car of the nil it got reports nothing.
    EXPECT_EQ(report_texts(), (std::vector<std::string>{"car of non-list `5'", "cdr of non-list `5'",
                                                        "cdr of non-list `5'"}));
    EXPECT_EQ(report_kinds(), std::vector<ReportKind>(3, ReportKind::RunError));

    headless::clear();
    // setq hands back its second argument even when it refuses to bind, so the return value does
    // not tell whether the binding took place.
    EXPECT_EQ(setq(five, five), five);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"setq of non-symbol `5'"});

    headless::clear();
    a_obj *list = L("(1 2)");
    set_cdr(five, list);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"set_cdr of non-cons `5'"});
    // The refused set_cdr must leave the number as it was.
    EXPECT_EQ(five->v.num, 5);

    headless::clear();
    // set_cdr changes the cell in place, so list itself now reads (1 9), and anything sharing that
    // cell would see the change.
    set_cdr(list, L("(9)"));
    EXPECT_EQ(describe(list), "(N:1 N:9)");
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispObjects, TextAndNumberAccessorsWarnOnOtherKinds)
{
    // The messages speak of nil, but a C caller gets 0 from c_number and an empty text from
    // c_string.
    EXPECT_EQ(c_number(new_string("x")), 0);
    EXPECT_STREQ(c_string(new_number(5)), "");
    EXPECT_STREQ(c_string(L("(a b)")), "");
    EXPECT_EQ(report_texts(),
              (std::vector<std::string>{
                  "c_number of non-number `\"x\"' being taken, returning `nil' instead",
                  "c_string of non-string/symbol `5' being taken, returning `nil' instead",
                  "c_string of non-string/symbol `(a b)' being taken, returning `nil' instead"}));
    // These accessors only warn, while car, cdr, setq and set_cdr on a wrong kind report a run
    // error.
    EXPECT_EQ(report_kinds(), std::vector<ReportKind>(3, ReportKind::RunWarning));
    headless::clear();
    EXPECT_STREQ(c_string(intern_symbol("sym-text")), "sym-text");
    // The lowest number is an ordinary value and must not be mistaken for a failure.
    EXPECT_EQ(c_number(new_number(INT32_MIN)), INT32_MIN);
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispObjects, ConsWithNonListTailStillMakesTheCell)
{
    a_obj *cell = cons(new_number(1), new_number(2));
    EXPECT_EQ(report_texts(), std::vector<std::string>{"cdr of cons is not a list"});
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::RunError);
    ASSERT_TRUE(consp(cell));
    // Read straight from the cell: the bad tail is stored as given, not replaced by nil.
    EXPECT_EQ(cell->v.cons.cdr->v.num, 2);
}

TEST_F(LispObjects, BindingsAndConstants)
{
    a_obj *k = intern_symbol("binding-k");
    a_obj *three = new_number(3);
    EXPECT_EQ(setq(k, three), three);
    EXPECT_TRUE(boundp(k));
    EXPECT_EQ(symbol_value(k), three);
    // Flagged only after the first setq, because a constant refuses any later binding.
    flag_as_constant(k);
    EXPECT_TRUE(constantp(k));
    a_obj *four = new_number(4);
    // The refused value is returned all the same, while symbol_value still gives three.
    EXPECT_EQ(setq(k, four), four);
    EXPECT_EQ(symbol_value(k), three);
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"Can't alter the constant `binding-k', ignoring attempt"});
    EXPECT_EQ(headless::reports()[0].kind, ReportKind::RunWarning);
    headless::clear();
    // makunbound works on a constant too. It takes the value away but leaves the flag, so k ends
    // up constant and unbound, and reading it gives nil with a warning.
    makunbound(k);
    EXPECT_FALSE(boundp(k));
    EXPECT_TRUE(constantp(k));
    EXPECT_EQ(symbol_value(k), lispnil);
    EXPECT_EQ(report_texts(),
              std::vector<std::string>{"unbound symbol `binding-k', substituting nil"});
}

TEST_F(LispObjects, EqualComparesStructure)
{
    // Same symbol and same null data, yet two objects: pointers are equal only to themselves, as
    // the cases {p1, p2, 0} and {p1, p1, 1} show.
    a_obj *p1 = new_pointer(intern_symbol("foo"), nullptr);
    a_obj *p2 = new_pointer(intern_symbol("foo"), nullptr);
    // Pairs that differ in kind but share a value are the telling ones: index 2 as u-type, m-type
    // and number, or "a" as symbol and string, must all compare as different.
    struct Case {
        a_obj *a, *b;
        int expected;
    } cases[] = {
        {new_string("same"), new_string("same"), 1},
        {new_string("same"), new_string("Same"), 0},
        {new_utype(2), new_utype(2), 1},
        {new_utype(2), new_mtype(2), 0},
        {new_utype(2), new_number(2), 0},
        {new_number(7), new_number(7), 1},
        {p1, p2, 0},
        {p1, p1, 1},
        {L("(a (b \"c\") 3)"), L("(a (b \"c\") 3)"), 1},
        {L("(a (b \"c\") 3)"), L("(a (b \"d\") 3)"), 0},
        {L("(a b)"), L("(a b c)"), 0},
        {L("(a b c)"), L("(a b)"), 0},
        {intern_symbol("a"), new_string("a"), 0},
        {lispnil, lispnil, 1},
        {lispnil, L("()"), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(equal(c.a, c.b), c.expected) << describe(c.a) << " vs " << describe(c.b);
    // A mismatch of kinds is a normal answer and must not be reported.
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispObjects, EqualOfNilAndUnboundPanics)
{
    // Two distinct sentinels. Nil against itself gives 1 without a report, but this pair ends in
    // the panic, and the answer is still 0.
    EXPECT_EQ(equal(lispnil, lispunbound), 0);
    EXPECT_EQ(report_texts(), std::vector<std::string>{"Panic! Unknown lisp type 0"});
    headless::clear();
    EXPECT_EQ(equal(lispeof, new_object()), 0);  // eof against a nil-kind object
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispObjects, EqualHandlesLongListsWithoutDeepRecursion)
{
    // Two lists built separately share no cells, so equal has to walk all 200000 elements; a
    // recursive call for each cdr would need as many stack frames.
    a_obj *a = lispnil, *b = lispnil;
    for (int i = 0; i < 200000; ++i) {
        a = cons(new_number(i), a);
        b = cons(new_number(i), b);
    }
    EXPECT_TRUE(equal(a, b));
    EXPECT_EQ(length(a), 200000);
}

TEST_F(LispObjects, ListUtilities)
{
    a_obj *abc = L("(a b c)");
    EXPECT_EQ(length(lispnil), 0);
    EXPECT_EQ(length(abc), 3);
    EXPECT_EQ(describe(elt(abc, 0)), "Y|a|");
    EXPECT_EQ(describe(elt(abc, 2)), "Y|c|");
    // An index past the end gives nil and a negative one gives the first element, both without a
    // report.
    EXPECT_EQ(elt(abc, 10), lispnil);
    EXPECT_EQ(describe(elt(abc, -1)), "Y|a|");
    EXPECT_EQ(describe(reverse(abc)), "(Y|c| Y|b| Y|a|)");
    EXPECT_EQ(describe(abc), "(Y|a| Y|b| Y|c|)");  // unchanged
    EXPECT_EQ(reverse(lispnil), lispnil);

    // A first argument that is not a list is treated as a list of one element.
    EXPECT_EQ(describe(append_two_lists(new_number(5), lispnil)), "(N:5)");
    // With nil on either side the other list comes back as the same object, not a copy, so
    // changing the result changes the argument.
    EXPECT_EQ(append_two_lists(abc, lispnil), abc);
    EXPECT_EQ(append_two_lists(lispnil, abc), abc);
    a_obj *tail = L("(d e)");
    a_obj *joined = append_two_lists(abc, tail);
    EXPECT_EQ(describe(joined), "(Y|a| Y|b| Y|c| Y|d| Y|e|)");
    EXPECT_NE(joined, abc);
    // Three cdrs skip the copied cells of (a b c) and land on tail itself, so a later set_cdr on
    // tail would also show in joined.
    EXPECT_EQ(cdddr(joined), tail);  // the second list is shared
    EXPECT_EQ(length(abc), 3);      // the first is copied

    // Only one level is flattened, and elements that are not lists are taken as lists of one.
    EXPECT_EQ(describe(append_lists(L("(a (b c) d)"))), "(Y|a| Y|b| Y|c| Y|d|)");
    EXPECT_EQ(append_lists(lispnil), lispnil);
    EXPECT_EQ(describe(append_lists(new_number(4))), "(N:4)");
    a_obj *last = L("(y z)");
    a_obj *lists = cons(L("(w)"), cons(L("(x)"), cons(last, lispnil)));
    a_obj *all = append_lists(lists);
    EXPECT_EQ(describe(all), "(Y|w| Y|x| Y|y| Y|z|)");
    // Only the last list is shared: the cells for w and x come first, and the third cell is the
    // first one of last.
    EXPECT_EQ(cddr(all), last);

    a_obj *source = L("(1 2 3 2 (2))");
    // Matches by equal at the top level only: both 2s go, but the 2 inside (2) stays. The next
    // call passes a freshly read (2) and still removes its match.
    EXPECT_EQ(describe(remove_from_list(new_number(2), source)), "(N:1 N:3 (N:2))");
    EXPECT_EQ(describe(remove_from_list(L("(2)"), source)), "(N:1 N:2 N:3 N:2)");
    EXPECT_EQ(describe(source), "(N:1 N:2 N:3 N:2 (N:2))");
    EXPECT_TRUE(headless::reports().empty());
}

TEST_F(LispObjects, AssociationLists)
{
    a_obj *list = lispnil;
    std::string key = "speed";
    // The result must be assigned back, since a new entry goes in front and changes the head of
    // the list.
    list = replace_at_key(list, key.c_str(), L("(1 2)"));
    ASSERT_EQ(length(list), 1);
    key[0] = 'X';  // the entry owns its key
    EXPECT_EQ(describe(find_at_key(list, "speed")), "(N:1 N:2)");
    EXPECT_EQ(find_at_key(list, "Xpeed"), lispnil);

    a_obj *again = replace_at_key(list, "speed", L("(3)"));
    // For a key already present the value is replaced inside its entry, so the head stays the same
    // and the length does not grow.
    EXPECT_EQ(again, list);
    EXPECT_EQ(describe(find_at_key(list, "speed")), "(N:3)");

    list = replace_at_key(list, "hp", L("(9)"));
    EXPECT_EQ(describe(list), "((S\"hp\" N:9) (S\"speed\" N:3))");

    // Entries headed by other kinds, and non-entries, are skipped.
    a_obj *mixed = L("(junk (speed 1) (\"speed\" 2) (\"speed\" 3))");
    // junk is no entry and (speed 1) is headed by a symbol, so the first entry headed by the
    // string wins and gives (2).
    EXPECT_EQ(describe(find_at_key(mixed, "speed")), "(N:2)");
    EXPECT_EQ(find_at_key(lispnil, "speed"), lispnil);
}

TEST_F(LispObjects, PushBindings)
{
    a_obj *list = lispnil;
    // Takes the address of the list variable because the new entry becomes its head. push_binding
    // puts the value in as one element, giving (k 1), while push_cdr_binding uses the given list
    // as the rest of the entry, giving (j 2 3).
    push_binding(&list, intern_symbol("k"), new_number(1));
    push_cdr_binding(&list, intern_symbol("j"), L("(2 3)"));
    EXPECT_EQ(describe(list), "((Y|j| N:2 N:3) (Y|k| N:1))");
    push_key_int_binding(&list, 12, 40);
    a_obj *entry = car(list);
    // The integer key is stored as the symbol named by keyword_name, so the entry can be compared
    // with an interned symbol by pointer.
    EXPECT_EQ(car(entry), intern_symbol(keyword_name(12)));
    EXPECT_EQ(describe(cdr(entry)), "(N:40)");
    EXPECT_EQ(length(list), 3);
}

}  // namespace
