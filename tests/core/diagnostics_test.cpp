/*
 * Drives the limiter that keeps a flood of diagnostic lines short, first directly with made-up
 * times and then through the global diagnostic functions. A call to accept returns the lines to
 * write now; what goes over the budget is only counted. The counts come out once, as summary
 * lines, from close_due, from close_now or from the first accept after the interval has ended. The
 * last test passes no times and swaps the output by nesting captures.
 */
#include "app/diagnostics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using orvane::DiagnosticLimiter;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// An interval lasts one second and lets through 3 copies of the same line and 5 lines in total.
const DiagnosticLimiter::Budget budget{std::chrono::seconds(1), 3, 5};
const DiagnosticLimiter::Clock::time_point t0{};

TEST(DiagnosticLimiter, RepeatsBeyondTheBudgetAreCountedAndReportedOnce) {
    DiagnosticLimiter limiter(budget);
    Lines written;
    for (int i = 0; i < 1000; ++i) {
        // The last call comes at t0 + 999 ms, still inside the interval, so 3 of the 1000 lines
        // are written and 997 counted.
        for (auto& l : limiter.accept("Error en el servidor de instancia: rechazada", t0 + i * 1ms)) {
            written.push_back(l);
        }
    }
    EXPECT_EQ(written, Lines(3, "Error en el servidor de instancia: rechazada"));
    // Nothing more while the interval lasts, the summary once it is over.
    EXPECT_EQ(limiter.close_due(t0 + 999ms), Lines{});
    EXPECT_EQ(limiter.interval_end(), t0 + 1s);
    // The interval is over at its end time exactly, not just after it.
    EXPECT_EQ(limiter.close_due(t0 + 1s),
              Lines{"Se omitieron 997 repeticiones de: Error en el servidor de instancia: rechazada"});
    EXPECT_EQ(limiter.close_due(t0 + 5s), Lines{});
    EXPECT_EQ(limiter.interval_end(), std::nullopt);
    // A fresh interval has its whole budget again.
    EXPECT_EQ(limiter.accept("Error en el servidor de instancia: rechazada", t0 + 6s),
              Lines{"Error en el servidor de instancia: rechazada"});
}

TEST(DiagnosticLimiter, TheTotalBoundsDistinctLinesToo) {
    DiagnosticLimiter limiter(budget);
    Lines written;
    for (int i = 0; i < 8; ++i) {
        for (auto& l : limiter.accept("Error al leer M3U: " + std::to_string(i), t0)) {
            written.push_back(l);
        }
    }
    for (auto& l : limiter.accept("Error al leer M3U: 0", t0)) written.push_back(l);
    EXPECT_EQ(written.size(), 5u);
    EXPECT_EQ(written.back(), "Error al leer M3U: 4");
    // The line that arrives after the interval comes after the summaries.
    EXPECT_EQ(limiter.accept("Error escaneando notas: x", t0 + 2s),
              (Lines{"Se omitió 1 repetición de: Error al leer M3U: 0",
                     "Se omitieron 3 líneas de diagnóstico: demasiadas en poco tiempo",
                     "Error escaneando notas: x"}));
}

TEST(DiagnosticLimiter, CloseNowReportsAnUnfinishedInterval) {
    DiagnosticLimiter limiter(budget);
    for (int i = 0; i < 4; ++i) limiter.accept("x: y", t0);
    EXPECT_EQ(limiter.close_now(), Lines{"Se omitió 1 repetición de: x: y"});
    EXPECT_EQ(limiter.close_now(), Lines{});
}

TEST(Diagnostic, LinesReachTheInstalledSinkThroughTheLimiter) {
    {
        // The hour-long interval does not run out during the test, so the summary appears only
        // with the flush.
        orvane::DiagnosticCapture capture({std::chrono::hours(1), 2, 50});
        for (int i = 0; i < 4; ++i) orvane::diagnostic("No se pudo crear la carpeta de datos: e");
        EXPECT_EQ(capture.lines(), Lines(2, "No se pudo crear la carpeta de datos: e"));
        orvane::flush_all_diagnostics();
        EXPECT_EQ(capture.lines().back(),
                  "Se omitieron 2 repeticiones de: No se pudo crear la carpeta de datos: e");
        {
            orvane::DiagnosticCapture inner;
            orvane::diagnostic("Error al leer M3U: a");
            EXPECT_EQ(inner.lines(), Lines{"Error al leer M3U: a"});
        }
        // The outer capture is back, with its budget afresh.
        orvane::diagnostic("Error al leer M3U: b");
        EXPECT_EQ(capture.lines().back(), "Error al leer M3U: b");
    }
    // With no capture left, lines go to standard output again.
    testing::internal::CaptureStdout();
    orvane::diagnostic("Error escaneando notas: sin red");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error escaneando notas: sin red\n");
}

}  // namespace
