// The holiday and activity steps: one choice each among the built-in options and those users
// added, with a note when the deck will use a saved template for the choice.
import type { ReactNode } from 'react';
import { useTranslate } from '../../i18n';
import { THEME_OPTIONS, validActivityKey, validHolidayKey } from '../record';
import { BaptismField } from './BasicEditors';
import type { BulletinEditing, ThemeOptionChoice } from './context';
import { EditorActions, Hint, SelectField, type SelectOption } from './controls';
import { ThemeOptionManager } from './ThemeOptionManager';

type Props = { readonly editing: BulletinEditing };

function useOptions(kind: 'holiday' | 'activity', noneLabel: string, added: readonly ThemeOptionChoice[] = []) {
  const t = useTranslate();
  const builtIn: SelectOption[] = THEME_OPTIONS.filter((o) => o.kind === kind).map((o) => ({
    value: o.key,
    label: t(`bulletin.sections.${o.sectionId}`),
  }));
  return [{ value: '', label: noneLabel }, ...builtIn, ...added.map((o) => ({ value: o.key, label: o.title }))];
}

export function HolidayEditor({ editing }: Props) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const chosen = validHolidayKey(record.holidayCelebration);
  const options = useOptions('holiday', t('bulletin.holidayNone'), editing.holidayOptions);
  return (
    <div className="editor">
      <SelectField
        label={t('bulletin.holidayCelebration')}
        testId="holiday-select"
        value={chosen}
        disabled={!canManage}
        options={options}
        onChange={(value) => editing.setField('holidayCelebration', value)}
      />
      <Hint>{t('bulletin.holidayHint')}</Hint>
      {chosen && record.holidayCelebrationBlobId && <Hint>{t('bulletin.holidayUsingTemplate')}</Hint>}
      {canManage && (
        <Actions
          editing={editing}
          kind="holiday"
          field="holidayCelebration"
          chosen={chosen}
          choices={options.slice(1)}
          editSlide={
            editing.editSlides && (
              <button
                type="button"
                className="button"
                disabled={!chosen || editing.narrow}
                onClick={() => editing.editSlides?.('holiday_celebrations')}
              >
                {t('bulletin.editHolidaySlide')}
              </button>
            )
          }
        />
      )}
    </div>
  );
}

export function ActivityEditor({ editing }: Props) {
  const t = useTranslate();
  const { record, canManage } = editing;
  const chosen = validActivityKey(record.activitySelection);
  const baptism = chosen === 'baptism';
  const options = useOptions('activity', t('bulletin.activityNone'), editing.activityOptions);
  return (
    <div className="editor">
      <SelectField
        label={t('bulletin.activitySelection')}
        testId="activity-select"
        value={chosen}
        disabled={!canManage}
        options={options}
        onChange={(value) => editing.setField('activitySelection', value)}
      />
      <Hint>{t(baptism ? 'bulletin.activityBaptismHint' : 'bulletin.activityHint')}</Hint>
      {baptism && <BaptismField editing={editing} />}
      {chosen && !baptism && record.activityBlobId && <Hint>{t('bulletin.holidayUsingTemplate')}</Hint>}
      {canManage && (
        <Actions
          editing={editing}
          kind="activity"
          field="activitySelection"
          chosen={chosen}
          // Baptism has its own slide and no template to manage.
          choices={options.slice(1).filter((o) => o.value !== 'baptism')}
          editSlide={
            editing.editSlides && (
              <button
                type="button"
                className="button"
                disabled={!chosen || editing.narrow}
                onClick={() => editing.editSlides?.(baptism ? 'baptism' : 'activities')}
              >
                {t('bulletin.editActivitySlide')}
              </button>
            )
          }
        />
      )}
    </div>
  );
}

/** The template manager when the workspace offers it, else the editor's "Edit slide" alone. */
function Actions({
  editing,
  kind,
  field,
  chosen,
  choices,
  editSlide,
}: {
  readonly editing: BulletinEditing;
  readonly kind: 'holiday' | 'activity';
  readonly field: 'holidayCelebration' | 'activitySelection';
  readonly chosen: string;
  readonly choices: readonly SelectOption[];
  readonly editSlide: ReactNode;
}) {
  if (!editing.themeOptions) return editSlide ? <EditorActions>{editSlide}</EditorActions> : null;
  return (
    <ThemeOptionManager
      // A new record starts the manager idle again.
      key={editing.record.id}
      editing={editing}
      kind={kind}
      field={field}
      chosen={chosen}
      choices={choices}
      editSlideButton={editSlide}
    />
  );
}
