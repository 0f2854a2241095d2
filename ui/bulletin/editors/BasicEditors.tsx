// The editors of the simpler steps: cover, pre-service prayer, offering, birthdays and the
// baptism announcement. Each shows record values and writes them back through set field.
import { useTranslate } from '../../i18n';
import { comingSunday, isoLocalDate } from '../../api';
import { normaliseServiceTime, offeringTotal, parseMonth, serviceDateMonth } from '../record';
import { CommittedText } from './CommittedText';
import type { BulletinEditing } from './context';
import { EditorActions, Hint, SelectField } from './controls';

type Props = { readonly editing: BulletinEditing };

export function CoverEditor({ editing }: Props) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const toCover = () => editing.scrollPreviewToSlide?.(1);
  return (
    <div className="editor" onClick={toCover}>
      <label className="field">
        <span className="field-label">{t('bulletin.pickServiceDate')}</span>
        <input
          type="date"
          data-testid="cover-date"
          value={record.serviceDate || isoLocalDate(comingSunday())}
          disabled={!canManage}
          onFocus={toCover}
          onChange={(event) => {
            const date = event.target.value;
            if (!date || date === record.serviceDate) return;
            if (!editing.openRecordForDate?.(date)) editing.setField('serviceDate', date);
          }}
        />
      </label>
      <label className="field">
        <span className="field-label">{t('bulletin.serviceTime')}</span>
        <input
          type="time"
          step={300}
          data-testid="cover-time"
          value={normaliseServiceTime(record.serviceTime)}
          disabled={!canManage}
          onFocus={toCover}
          onChange={(event) => {
            const time = normaliseServiceTime(event.target.value);
            if (time !== record.serviceTime) editing.setField('serviceTime', time);
          }}
        />
      </label>
    </div>
  );
}

export function PreServiceEditor({ editing }: Props) {
  const t = useTranslate();
  const { record, canManage } = editing;
  return (
    <div className="editor">
      <label className="field field--check">
        <input
          type="checkbox"
          checked={record.showPreServiceChairName}
          disabled={!canManage}
          onChange={(event) => editing.setField('showPreServiceChairName', event.target.checked)}
        />
        <span>{t('bulletin.showPreServiceChairName')}</span>
      </label>
      {record.showPreServiceChairName && (
        <CommittedText
          label={t('bulletin.preServiceChairNames')}
          value={record.preServiceChairNames}
          disabled={!canManage}
          onCommit={(text) => editing.setField('preServiceChairNames', text)}
        />
      )}
    </div>
  );
}

export function OfferingEditor({ editing }: Props) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const total = record.offeringTotalAmount || offeringTotal(record.offeringTitheAmount, record.offeringOtherAmount);
  return (
    <div className="editor">
      <CommittedText
        label={t('bulletin.lastWeekOffering')}
        value={record.lastWeekOfferingDate}
        disabled={!canManage}
        onCommit={(text) => editing.setField('lastWeekOfferingDate', text)}
      />
      <CommittedText
        label={t('bulletin.offeringTithe')}
        value={record.offeringTitheAmount}
        disabled={!canManage}
        onCommit={(text) => editing.setField('offeringTitheAmount', text)}
      />
      <CommittedText
        label={t('bulletin.offeringOther')}
        value={record.offeringOtherAmount}
        disabled={!canManage}
        onCommit={(text) => editing.setField('offeringOtherAmount', text)}
      />
      <div className="field">
        <span className="field-label">{t('bulletin.offeringTotal')}</span>
        <output className="field-output" data-testid="offering-total">
          {total}
        </output>
      </div>
    </div>
  );
}

const MONTHS = Array.from({ length: 12 }, (_, i) => i + 1);

export function BirthdayEditor({ editing }: Props) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const month = parseMonth(record.birthdayMonth) ?? serviceDateMonth(record.serviceDate) ?? new Date().getMonth() + 1;
  return (
    <div className="editor">
      <SelectField
        label={t('bulletin.birthdayMonth')}
        value={String(month)}
        disabled={!canManage}
        options={MONTHS.map((n) => ({ value: String(n), label: t('bulletin.birthdayMonthOption', { n }) }))}
        onChange={(value) => editing.setField('birthdayMonth', value)}
      />
      <Hint>{t('bulletin.birthdayMonthHint')}</Hint>
      {canManage && !editing.narrow && editing.editSlides && (
        <EditorActions>
          <button type="button" className="button" onClick={() => editing.editSlides?.('birthday')}>
            {t('bulletin.editSlides')}
          </button>
        </EditorActions>
      )}
    </div>
  );
}

export function BaptismField({ editing }: Props) {
  const t = useTranslate();
  return (
    <CommittedText
      label={t('bulletin.baptism')}
      value={editing.record.baptismText}
      disabled={!editing.canManage}
      onCommit={(text) => editing.setField('baptismText', text)}
    />
  );
}
