import { useState } from 'react';
import type { Trade } from '../../api/trades';
import { correctionFormOf, type CorrectionForm } from './tradeCorrection';

/**
 * The correction under way. A reloaded copy of the same trade keeps it; a copy that really differs
 * (changed elsewhere), or another trade, ends it and shows the saved values, and for the same
 * trade says so.
 */
export function useCorrection(trade: Trade | null | undefined) {
  const signature = trade ? JSON.stringify(trade) : '';
  const [seen, setSeen] = useState({ id: trade?.id, signature });
  const [editing, setEditing] = useState(false);
  const [changedElsewhere, setChangedElsewhere] = useState(false);
  const [form, setForm] = useState<CorrectionForm | null>(() => (trade ? correctionFormOf(trade) : null));
  // Adjusted while rendering, so a changed trade never shows for a moment beside the old form.
  if (seen.signature !== signature) {
    setSeen({ id: trade?.id, signature });
    setChangedElsewhere(editing && seen.id === trade?.id);
    setEditing(false);
    setForm(trade ? correctionFormOf(trade) : null);
  }
  const start = () => {
    if (!trade || !form) return;
    // Typed texts survive a Cancel; the legs start again from the stored ones.
    const stored = correctionFormOf(trade);
    setForm({ ...form, legs: stored.legs, removed_leg_ids: [], new_legs: [] });
    setChangedElsewhere(false);
    setEditing(true);
  };
  return { editing, setEditing, changedElsewhere, form, setForm, start };
}
