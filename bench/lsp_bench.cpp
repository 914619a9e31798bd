// The language server's work per keystroke on the demo: a full-text change of
// demo.adv (compile, every check, the table of uses, the diagnostics published),
// and a hover on a message number against the analysis that change left.
#include "lsp/lsp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string demo_folder() { return std::string(KQM_SOURCE_DIR) + "/examples/demo"; }

// Reads in chunks until fread returns 0. A file that cannot be opened gives an empty string.
std::string file_text(const std::string &path)
{
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

// Makes a JSON string literal of the text. The unsigned loop variable matters: with a signed char,
// UTF-8 bytes from 0x80 up would be negative and fall into the control character branch, whereas
// here they pass through unchanged.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20) {
            char e[8];
            snprintf(e, sizeof e, "\\u%04x", c);
            out += e;
        } else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// Passes the server a bare JSON body, without the header that frames messages on a stream.
// lsp_take follows each message, so its cost is timed too.
void handle(const std::string &body)
{
    lsp_handle(body.data(), body.size());
    size_t n;
    benchmark::DoNotOptimize(lsp_take(&n));
}

// The protocol wants initialize before any other message, so it goes ahead of opening the
// document.
void start(const std::string &uri, const std::string &text)
{
    handle("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{}}");
    handle("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/"
           "didOpen\",\"params\":{\"textDocument\":{\"uri\":\""
           + uri + "\",\"text\":" + quoted(text) + "}}}");
}

void BM_ChangeOfDemoSource(benchmark::State &state)
{
    std::string uri = "file://" + demo_folder() + "/demo.adv";
    std::string text = file_text(demo_folder() + "/demo.adv");
    start(uri, text);
    // A content change without a range replaces the whole document. The message is built once,
    // which leaves reading and escaping out of the timing.
    std::string change = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/"
                         "didChange\",\"params\":{\"textDocument\":{\"uri\":\""
                         + uri + "\"},\"contentChanges\":[{\"text\":" + quoted(text) + "}]}}";
    for (auto _ : state) handle(change);
}
BENCHMARK(BM_ChangeOfDemoSource)->Unit(benchmark::kMillisecond);

void BM_HoverOnMessageNumber(benchmark::State &state)
{
    std::string uri = "file://" + demo_folder() + "/demo.adv";
    std::string text = file_text(demo_folder() + "/demo.adv");
    start(uri, text);
    // The line "then message 1", 0-based, and the number's character.
    int line = 0;
    size_t at = text.find("\nthen message 1\n");
    for (size_t i = 0; i <= at && at != std::string::npos; i++) line += text[i] == '\n';
    // "then message " takes up characters 0 to 12, so 13 is the digit itself.
    std::string hover = "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"textDocument/"
                        "hover\",\"params\":{\"textDocument\":{\"uri\":\""
                        + uri + "\"},\"position\":{\"line\":" + std::to_string(line)
                        + ",\"character\":13}}}";
    for (auto _ : state) handle(hover);
}
BENCHMARK(BM_HoverOnMessageNumber)->Unit(benchmark::kMicrosecond);

} // namespace
