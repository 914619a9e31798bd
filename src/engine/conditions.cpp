/*
** Condition lines: whether all sixteen tests of a line hold against the world and
** the command being handled, and the darkness test of a location.  A failing line
** whose verb and noun tests both named the command's words reports -1, so the
** runner can tell "understood but not allowed" from "not understood".
*/
#include "engine/engine.h"

#include <cstdlib>

/* The place of an object operand; numbers that name no object give NOWHERE. */
static int operand_place(int a)
{
    return a >= 1 && a <= world.last_object ? effective_place(a) : NOWHERE;
}

/* A variable's value, or nothing when the number names no variable. */
static int var_value(int a, int *value)
{
    if (a < 0 || a >= world.vars.count) return 0;
    *value = world.vars.rows[a].value;
    return 1;
}

static int move_test(int verb, int a)
{
    if (verb < 1 || verb > EXIT_COUNT) return 0;
    int exit = effective_exit(world.current_location, verb);
    if (a == 0) return 1;
    if (a == 1) return exit != 0;
    if (a == 2) return exit == 0;
    return 0;
}

int (*random_decider)(const ScriptLine *line, int slot) = nullptr;

static int random_test(int a, int b)
{
    /* A number is drawn even when b = 0, so every line draws the same count. */
    int r = rand();
    if (b == 0) return 0;
    return r % abs(b) < a;
}

int eval_conditions(const ScriptLine *line, int verb, int noun, int noun2, int noun3, int mode)
{
    int result = 1;
    int verb_seen = 0, noun_seen = 0;
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        int code = line->op[i];
        int negated = code < 0;
        if (negated) code = -code;
        int a = line->arg1[i], b = line->arg2[i];
        int p = operand_place(a);
        int value = 0;
        int t;
        switch (code) {
        case COND_BEGIN: t = mode == 1; break;
        case COND_VERB:
            t = verb == a;
            if (t) verb_seen = 1;
            break;
        case COND_NOUN:
            t = noun == a;
            if (t) noun_seen = 1;
            break;
        case COND_NOUN2: t = noun2 == a; break;
        case COND_NOUN3: t = noun3 == a; break;
        case COND_ANYNOUN: t = a == noun || a == noun2 || a == noun3; break;
        case COND_MOVE: t = move_test(verb, a); break;
        case COND_AT: t = world.current_location == a; break;
        case COND_EXIST: t = p != NOWHERE; break;
        case COND_ISIN: t = p == b; break;
        case COND_CARRIED: t = p == CARRIED; break;
        case COND_WORN: t = p == WORN; break;
        case COND_OWNED: t = p == CARRIED || p == WORN; break;
        case COND_HERE: t = p == world.current_location; break;
        case COND_PRESENT: t = p == world.current_location || p == CARRIED || p == WORN; break;
        case COND_DARK: t = a == 0 && (is_dark(world.current_location) || is_dark(0)); break;
        case COND_EQ: t = var_value(a, &value) && value == b; break;
        case COND_GT: t = var_value(a, &value) && value > b; break;
        case COND_LT: t = var_value(a, &value) && value < b; break;
        case COND_FREE: t = world.carried_count < world.settings.max_items; break;
        case COND_RANDOM: t = random_decider ? random_decider(line, i) : random_test(a, b); break;
        case COND_CONTINUED: t = mode == 2; break;
        default: t = 1; break;
        }
        if (negated) t = !t;
        if (!t) result = 0;
    }
    if (result == 0 && verb_seen && noun_seen) result = -1;
    return result;
}
