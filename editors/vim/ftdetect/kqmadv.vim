" K.Q.M. adventure sources
autocmd BufRead,BufNewFile *.adv setfiletype kqmadv
