" Vim syntax file
" Language: K.Q.M. adventure source (.adv)
" Sections, record headers, comments, includes, the script language of
" [Events] and [Actions], %var% expansions and backslash line breaks.

if exists("b:current_syntax")
  finish
endif

syntax case ignore

" A '|' anywhere starts a comment that runs to the end of the line.
syntax match advComment "|.*$" contains=@Spell

syntax match advInclude "^@[^|]*" contains=advIncludeMark
syntax match advIncludeMark "^@" contained

syntax match advSection "^\[\(system\|sysmsg\|directions\|intro\|shows\|locations\|objects\|messages\|verbs\|nouns\|vars\|events\|actions\)\][^|]*"
syntax match advBadSection "^\[\(\(system\|sysmsg\|directions\|intro\|shows\|locations\|objects\|messages\|verbs\|nouns\|vars\|events\|actions\)\]\)\@![^|]*"

syntax match advRecord "^#[^|]*" contains=advRecordNumber,advComma,advVar,advBreak,advPercent
syntax match advRecordNumber "^#-\=\d*" contained
syntax match advComma "," contained

syntax match advKey "^\(title\|startlocation\|maxitems\|boolean\|prompt\|showexits\|imagepath\|statusline\|bgcolor\|fgcolor\|charset\)="

syntax match advPercent "%%"
syntax match advVar "%[^% \t|]\+%"
syntax match advBreak "\\"

" Sections of one-line entries: after the number's comma the rest is text,
" commas included.
syntax region advTexts matchgroup=advSection start="^\[\(sysmsg\|directions\|messages\)\][^|]*" end="^\ze\[" contains=advComment,advInclude,advTextRecord,advVar,advPercent,advBreak keepend
syntax match advTextRecord contained "^#-\=\d*,\=" contains=advRecordNumber,advComma

" The script language, only inside [Events] and [Actions]: from such a header
" to the next header of another section (the two script headers hold the
" region open and are marked inside it).
syntax region advScript matchgroup=advSection start="^\[\(events\|actions\)\][^|]*" end="^\ze\[\(\(events\|actions\)\]\)\@!" contains=advComment,advInclude,advScriptHeader,advOpening,advBlock,advCondition,advAction,advNumber keepend
syntax match advScriptHeader contained "^\[\(events\|actions\)\][^|]*"
syntax keyword advOpening contained if or and while then do not
syntax match advCondition contained "\<begin\>"
" A block word stands alone on its line ("begin" after "if" is the start test).
syntax match advBlock contained "^\s*\(\(then\|do\) \)\=\(f\|s\)\=begin\s*\($\||\)\@="
syntax match advBlock contained "^\s*\(\(then\|do\) \)\={[/+]\=\s*\($\||\)\@="
syntax match advBlock contained "^\s*\(end\|}\)\s*\($\||\)\@="
syntax keyword advCondition contained verb noun noun2 noun3 anynoun move at exist isin carried worn
syntax keyword advCondition contained owned here present dark eq gt lt free random continued
syntax keyword advAction contained create destroy get wear put moveall swap go exit subst light
syntax keyword advAction contained message sysmsg show pause quit set reset add sub mchoiche
syntax keyword advAction contained bchoiche redesc cls halt continue break
syntax match advNumber contained "\(^\|\s\)\@<=[-+]\=\d\+\>"

highlight default link advComment Comment
highlight default link advInclude String
highlight default link advIncludeMark Include
highlight default link advSection Title
highlight default link advScriptHeader Title
highlight default link advBadSection Error
highlight default link advRecord Normal
highlight default link advRecordNumber Number
highlight default link advComma Delimiter
highlight default link advKey Identifier
highlight default link advVar Identifier
highlight default link advPercent SpecialChar
highlight default link advBreak SpecialChar
highlight default link advOpening Conditional
highlight default link advBlock Delimiter
highlight default link advCondition Type
highlight default link advAction Function
highlight default link advNumber Number

" Sources are small; a script line is only known from the header above it.
syntax sync fromstart

let b:current_syntax = "kqmadv"
