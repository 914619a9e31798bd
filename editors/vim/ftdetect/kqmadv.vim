" K.Q.M. adventure sources, and their include files: an .inc file is one when its
" folder holds an adventure (other kinds of .inc file are left to Vim).
autocmd BufRead,BufNewFile *.adv setfiletype kqmadv
autocmd BufRead,BufNewFile *.inc if !empty(glob(expand('<afile>:p:h') . '/*.adv')) | set filetype=kqmadv | endif
