/*
** The text pool: one fixed arena in which every text of the adventure lives,
** NUL-terminated, end to end, in the order read.  Continuation lines extend the
** text stored last in place, so a record keeps one reference for many lines.
*/
#include "world.h"

#include "base/invariant.h"

#include <cstdlib>
#include <cstring>

char *pool = nullptr;
uint32_t pool_next = 1;

int pool_alloc(void)
{
    pool = static_cast<char *>(calloc(POOL_SIZE, 1));
    return pool ? 0 : -1;
}

void pool_free(void)
{
    free(pool);
    pool = nullptr;
}

const char *text_of(TextRef ref)
{
    if (ref == 0 || ref >= POOL_SIZE || !pool) return nullptr;
    return pool + ref;
}

const char *sysmsg_text(int n)
{
    return n >= 0 && n < SYSMSG_COUNT ? text_of(world.sysmsgs[n]) : nullptr;
}

TextRef pool_append(const char *text, int join)
{
    size_t len = strlen(text);
    uint32_t start = pool_next;
    char joiner = 0; /* what replaces the previous terminator, if anything */

    if (join == 1 && pool_next > 1 && pool[pool_next - 1] == '\0') {
        /* An empty previous text has no last character: it joins with a blank. */
        char last = pool_next > 2 ? pool[pool_next - 2] : '\0';
        if (last == '\\') {
            start = pool_next - 1;
        } else if (last == '\xff') {
            start = pool_next - 2;
        } else {
            joiner = ' ';
        }
    }
    INVARIANT(start >= 1 && start <= pool_next && pool_next <= POOL_SIZE);
    if (static_cast<size_t>(start) + len >= POOL_SIZE) return 0;
    if (joiner) pool[pool_next - 1] = joiner;
    memcpy(pool + start, text, len + 1);
    pool_next = start + static_cast<uint32_t>(len) + 1;
    INVARIANT(pool_next <= POOL_SIZE && pool[pool_next - 1] == '\0');
    return start;
}
