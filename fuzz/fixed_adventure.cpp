/*
** A small adventure with a little of everything a saved game or a player's keys
** can reach: locations with exits and a dark one, objects to carry and wear, a
** light, variables, messages, questions, a pause, a loop and the built-in verbs.
*/
#include "fixed_adventure.h"

#include "scratch.h"
#include "world/world.h"

#include <cstring>

static const char source[] =
    "[System]\n"
    "Title=Fixed\n"
    "StatusLine=Score %score%\n"
    "MaxItems=3\n"
    "[Sysmsg]\n"
    "#1,What?\n#2,Not here.\n#3,You can't.\n#4,Too much.\n#5,No way.\n#7,Nothing special.\n"
    "#8,Not now.\n#9,Hm.\n#10,Done.\n#11,You see:\n#12,You carry:\n#13, (worn)\n"
    "#14,nothing.\n#19,Exits:\n#21,Save to?\n#22,Load from?\n#23,Restore?\n"
    "#24,Quit?\n#25,Save first?\n#26,Again?\n#29,Disk trouble.\n"
    "[Directions]\n#1,north\n#2,south\n#3,east\n#4,west\n"
    "[Locations]\n"
    "#0,Darkness,,0\nIt is dark.\n"
    "#1,Hall,,0,2,0,3\nA hall.\\Doors lead away.\n"
    "#2,Garden,,0,0,1\nA garden of %score% flowers.\n"
    "#3,Cellar,,1,0,0,0,1\nA damp cellar.\n"
    "[Objects]\n"
    "#1,lamp,1,5\nA brass lamp.\n"
    "#2,cloak,2,3\n"
    "#3,stone,3,0\nHeavy.\n"
    "#4,key,0,1\n"
    "[Messages]\n#1,You win %score%!\n#2,Pick one.\n"
    "[Shows]\n#1,none.png\nA picture.\n"
    "[Verbs]\n#1,n,north\n#2,s,south\n#3,e,east\n#4,w,west\n#11,i,inventory\n"
    "#12,look\n#13,examine,x\n#14,get,take\n#15,drop\n#16,wear\n#17,remove\n"
    "#18,hm\n#21,save\n#22,load\n#23,quit\n#30,rub\n#31,pray\n#32,count\n"
    "[Nouns]\n#1,lamp\n#2,cloak\n#3,stone\n#4,key\n"
    "[Vars]\nscore,n\n"
    "[Events]\n"
    "if begin\nthen set score 1\n"
    "if at 3 not carried 4\nthen create 4\n"
    "[Actions]\n"
    "if verb rub noun lamp carried 1\n"
    "then {\n message 1\n add score 1\n end\n"
    "if verb pray\n"
    "then {+\n if random 50 100\n then message 2 bchoiche n\n then show 1 pause 300\n }\n"
    "if verb count\n"
    "then reset n\n"
    "while lt n 3\nthen add n 1 message 1\n"
    "if verb count\nthen mchoiche n 4 continue\n"
    "if continued\nthen sysmsg 9 quit\n";

void fuzz_load_fixed_adventure(void)
{
    static int done = 0;
    if (done) return;
    done = 1;
    fuzz_setup();
    fuzz_write_file("fixed.adv", reinterpret_cast<const uint8_t *>(source), sizeof source - 1);
    fuzz_compile_clean("fixed.adv");
    strcpy(world.adventure_name, "fixed");
}
