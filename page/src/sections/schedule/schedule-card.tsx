// The "schedule" section: Amsterdam's time on an analog clock beside the next three
// programmes, the one on air marked live.
import type { CSSProperties } from "react";
import { interfaceTexts as texts } from "../../texts/interface-texts";
import type { ScheduleEntry } from "./schedule-loader";

export interface ScheduleClock {
  text: string;
  angleStyle: Record<string, string>;
}

export function ScheduleCard({
  entries,
  clock,
}: {
  entries: ScheduleEntry[];
  clock: ScheduleClock;
}) {
  return (
    <div className="schedule-card">
      <div className="schedule-clock-stage">
        <div className="analog-clock" aria-hidden="true" style={clock.angleStyle as CSSProperties}>
          <span className="clock-hand hour-hand" />
          <span className="clock-hand minute-hand" />
          <span className="clock-hand second-hand" />
          <span className="clock-center" />
        </div>
        <strong>{clock.text}</strong>
        <span>{texts.clockPlace}</span>
        <em>{texts.clockOffset}</em>
      </div>
      <div className="schedule-agenda">
        <div className="schedule-agenda-heading">
          <span>{texts.scheduleToday}</span>
          <em>{texts.scheduleHeading}</em>
        </div>
        {entries.length === 0 ? (
          <div className="schedule-item">
            <span>{texts.scheduleStandby}</span>
            <strong>{texts.scheduleUnavailable}</strong>
          </div>
        ) : (
          entries.map((entry) => (
            <div key={entry.id} className={entry.isNow ? "schedule-item live" : "schedule-item"}>
              {entry.isNow ? (
                <span className="schedule-live-badge">
                  <span className="live-dot live" />
                  {texts.scheduleLive}
                </span>
              ) : (
                <span>{`${entry.startTime}${texts.scheduleTimeSeparator}${entry.endTime}`}</span>
              )}
              <strong>{entry.name}</strong>
            </div>
          ))
        )}
      </div>
    </div>
  );
}
