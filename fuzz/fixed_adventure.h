/*
** The small adventure the saved-game and key-stream targets play against.
*/
#ifndef KQM_FUZZ_FIXED_ADVENTURE_H
#define KQM_FUZZ_FIXED_ADVENTURE_H

/* Compiles it once into the world, with the adventure name "fixed". */
void fuzz_load_fixed_adventure(void);

#endif
