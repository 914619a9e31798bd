-- Starts kqm-lsp for adventure sources in Neovim 0.8 or later: put this file in
-- ~/.config/nvim/plugin/ (with editors/vim's ftdetect and syntax folders in
-- ~/.config/nvim/ for the file type and highlighting).
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'kqmadv',
  callback = function(args)
    local file = vim.api.nvim_buf_get_name(args.buf)
    vim.lsp.start({
      name = 'kqm-lsp',
      cmd = { 'kqm-lsp' },
      root_dir = vim.fs.dirname(file),
    })
  end,
})
