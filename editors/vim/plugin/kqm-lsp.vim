" Starts kqm-lsp for adventure sources through the vim-lsp plugin; without the
" plugin its setup event never comes and this does nothing.
augroup kqm_lsp
  autocmd!
  autocmd User lsp_setup call lsp#register_server({
        \ 'name': 'kqm-lsp',
        \ 'cmd': {server_info -> ['kqm-lsp']},
        \ 'allowlist': ['kqmadv'],
        \ })
augroup END
