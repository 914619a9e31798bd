/*
** Record encoders and decoders of the compiled file.  Every field is placed at
** its fixed byte offset, low byte first; padding bytes are written as 0 and
** skipped when read.
*/
#include "records.h"

#include "world/bytes.h"

#include <cstring>

// Converts records between memory and their byte form in the compiled file. Each encoder has a
// decoder that reads the same offsets, so the two must change together, along with the record's
// size in the header. Nothing here checks lengths: the caller supplies a buffer of the full record
// size. Signed values pass through the unsigned writer modulo 65536, so -1 is stored as FF FF.
static void put_i16(unsigned char *p, int16_t v) { put_u16(p, static_cast<uint16_t>(v)); }

void encode_location(unsigned char *p, const LocationRec *l)
{
    put_u32(p, l->name);
    put_u32(p + 4, l->picture);
    put_i16(p + 8, l->attributes);
    // The exit arrays start 20 bytes apart, which leaves room for ten directions: d = 9 fills
    // bytes 28-29 and 48-49, just below current_light at 50.
    for (int d = 0; d < EXIT_COUNT; d++) {
        put_i16(p + 10 + 2 * d, l->initial_exits[d]);
        put_i16(p + 30 + 2 * d, l->current_exits[d]);
    }
    put_i16(p + 50, l->current_light);
    put_u32(p + 52, l->description);
}

void decode_location(const unsigned char *p, LocationRec *l)
{
    l->name = get_u32(p);
    l->picture = get_u32(p + 4);
    l->attributes = get_i16(p + 8);
    for (int d = 0; d < EXIT_COUNT; d++) {
        l->initial_exits[d] = get_i16(p + 10 + 2 * d);
        l->current_exits[d] = get_i16(p + 30 + 2 * d);
    }
    l->current_light = get_i16(p + 50);
    l->description = get_u32(p + 52);
}

void encode_object(unsigned char *p, const ObjectRec *o)
{
    // The fields leave bytes 10-11 and 18-19 unwritten, and the writer's buffer comes from realloc
    // uncleared, so without this stray memory would reach the file.
    memset(p, 0, OBJECT_BYTES);
    put_u32(p, o->name);
    put_i16(p + 4, o->initial_place);
    put_i16(p + 6, o->attributes);
    put_i16(p + 8, o->noun);
    put_u32(p + 12, o->examine);
    put_i16(p + 16, o->current_place);
}

void decode_object(const unsigned char *p, ObjectRec *o)
{
    o->name = get_u32(p);
    o->initial_place = get_i16(p + 4);
    o->attributes = get_i16(p + 6);
    o->noun = get_i16(p + 8);
    o->examine = get_u32(p + 12);
    o->current_place = get_i16(p + 16);
}

void encode_show(unsigned char *p, const ShowRec *s)
{
    put_u32(p, s->text);
    put_u32(p + 4, s->picture);
}

void decode_show(const unsigned char *p, ShowRec *s)
{
    s->text = get_u32(p);
    s->picture = get_u32(p + 4);
}

void encode_word(unsigned char *p, const WordRec *w)
{
    // All eight bytes are copied, whatever follows a terminator included; none is added to a name
    // that fills the field.
    memcpy(p, w->name, 8);
    put_i16(p + 8, w->value);
}

void decode_word(const unsigned char *p, WordRec *w)
{
    memcpy(w->name, p, 8);
    w->value = get_i16(p + 8);
}

void encode_line(unsigned char *p, const ScriptLine *s)
{
    p[0] = static_cast<unsigned char>(s->kind);
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        p[1 + i] = static_cast<unsigned char>(s->op[i]);
        put_i16(p + 18 + 2 * i, s->arg1[i]);
        put_i16(p + 50 + 2 * i, s->arg2[i]);
    }
    // Byte 17 lies between the sixteen op bytes (1-16) and arg1 at 18, and no slot writes it.
    p[17] = 0;
}

void decode_line(const unsigned char *p, ScriptLine *s)
{
    s->kind = static_cast<char>(p[0]);
    for (int i = 0; i < SCRIPT_SLOTS; i++) {
        // Going through int8_t keeps the sign where plain char is unsigned: byte FF comes back as
        // -1.
        s->op[i] = static_cast<int8_t>(p[1 + i]);
        s->arg1[i] = get_i16(p + 18 + 2 * i);
        s->arg2[i] = get_i16(p + 50 + 2 * i);
    }
}

void encode_settings(unsigned char *p, const Settings *s)
{
    put_i16(p, s->start_location);
    put_i16(p + 2, s->max_items);
    put_i16(p + 4, s->show_exits);
    put_i16(p + 6, s->bg_colour);
    put_i16(p + 8, s->fg_colour);
    p[10] = static_cast<unsigned char>(s->yes_key);
    p[11] = static_cast<unsigned char>(s->no_key);
    // Fixed-width copies: prompt takes bytes 12-27 and image_path 28-59, which ends the block at
    // SETTINGS_BYTES, 60.
    memcpy(p + 12, s->prompt, 16);
    memcpy(p + 28, s->image_path, 32);
}

void decode_settings(const unsigned char *p, Settings *s)
{
    s->start_location = get_i16(p);
    s->max_items = get_i16(p + 2);
    s->show_exits = get_i16(p + 4);
    s->bg_colour = get_i16(p + 6);
    s->fg_colour = get_i16(p + 8);
    s->yes_key = static_cast<char>(p[10]);
    s->no_key = static_cast<char>(p[11]);
    memcpy(s->prompt, p + 12, 16);
    memcpy(s->image_path, p + 28, 32);
}

void encode_titles(unsigned char *p, const Settings *s)
{
    memcpy(p, s->title, 64);
    memcpy(p + 64, s->status_line, 64);
}

// Fills only title and status_line; the other settings come from decode_settings, which leaves
// these two alone, so neither call undoes the other.
void decode_titles(const unsigned char *p, Settings *s)
{
    memcpy(s->title, p, 64);
    memcpy(s->status_line, p + 64, 64);
}
